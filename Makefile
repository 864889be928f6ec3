# The project's two commands, `make test` and `make run`, work on a fresh Debian 12
# machine: they install what is missing, configure, build and run.

BUILD      ?= build
JOBS       ?= $(shell nproc)
FUZZ_TIME  ?= 60

# Debian packages the build, the tests and the programs need.
PACKAGES := build-essential cmake ninja-build ccache pkg-config \
            libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev nlohmann-json3-dev \
            firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev \
            qt6-base-dev qt6-translations-l10n fonts-dejavu-core poppler-utils zlib1g-dev \
            libmuparser-dev libboost-serialization-dev \
            libxml2-utils libgsf-1-dev
# Only `make fuzz` needs clang and its libFuzzer runtime.
FUZZ_PACKAGES := clang libclang-rt-14-dev

CMAKE_COMMON := -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# ccache keys on paths relative to the checkout, so two checkouts of the same
# sources (a second clone, a worktree) share their compiled objects.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The configuration the programs are built with; the benchmarks measure it.
PROGRAM_CONFIG := -DCMAKE_BUILD_TYPE=Release

.PHONY: deps fuzz-deps install-packages test test-release run programs bench fuzz clean

deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGES)"

fuzz-deps:
	@$(MAKE) --no-print-directory install-packages WANTED="$(PACKAGES) $(FUZZ_PACKAGES)"

install-packages:
	@missing=$$(for p in $(WANTED); do \
	    dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	    echo "Installing:" $$missing; \
	    SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	    $$SUDO apt-get update -qq && \
	    DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends \
	        -o DPkg::Lock::Timeout=600 $$missing >/dev/null; \
	fi

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer; runs every test.
test: deps
	cmake -S . -B $(BUILD)/asan $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DKEL_SANITIZE=ON
	cmake --build $(BUILD)/asan -j $(JOBS)
	cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS)

# The same tests in the release configuration (optimised, without the
# sanitizers), in $(BUILD)/release-tests: what only an optimised build shows,
# and freed memory used again (ASan never reuses a freed address). Not part of CI.
test-release: deps
	cmake -S . -B $(BUILD)/release-tests $(CMAKE_COMMON) $(PROGRAM_CONFIG) -DKEL_TESTS=ON
	cmake --build $(BUILD)/release-tests -j $(JOBS)
	cd $(BUILD)/release-tests && ctest --output-on-failure -j $(JOBS)

# Builds Verbatix and starts it on copies of the example databases in
# $(BUILD)/run/examples (made when missing; a copy changed by a save is kept),
# so that saving leaves the repository's files alone. The program reads the
# toolkit translation databases and regions.rdb that the build copies beside it.
RUN_EXAMPLES := $(BUILD)/run/examples
run: deps
	cmake -S . -B $(BUILD)/run $(CMAKE_COMMON) $(PROGRAM_CONFIG) -DKEL_TESTS=OFF
	cmake --build $(BUILD)/run -j $(JOBS) --target verbatix
	@sh tools/example-copies.sh examples $(RUN_EXAMPLES) translations.tdb regions.rdb
	$(BUILD)/run/bin/verbatix $(RUN_EXAMPLES)/translations.tdb $(RUN_EXAMPLES)/regions.rdb

# Builds the programs in that configuration, in $(BUILD)/run: Verbatix,
# libvantrel.so with vantrel-host and vantrel-forms, and the update data in
# $(BUILD)/run/scripts. These are the programs README.md sends a user to (the
# test build's programs carry the sanitizers and report what the system
# libraries keep at exit).
programs: deps
	cmake -S . -B $(BUILD)/run $(CMAKE_COMMON) $(PROGRAM_CONFIG) -DKEL_TESTS=OFF
	cmake --build $(BUILD)/run -j $(JOBS) --target verbatix vantrel vantrel-host vantrel-forms update-data

bench: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_COMMON) $(PROGRAM_CONFIG) -DKEL_TESTS=OFF -DKEL_BENCH=ON
	cmake --build $(BUILD)/release -j $(JOBS)
	@for b in $(BUILD)/release/bench/bench_*; do echo "== $$b"; $$b; done

# Runs every fuzz target for FUZZ_TIME seconds each, from its kept inputs. New
# inputs go to $(BUILD)/fuzz/found/<target>, an input that fails the target to
# $(BUILD)/fuzz/crashes/<target> (libFuzzer would write it into this folder).
# A target that fails does not stop the others: every target runs, and the
# end names each that failed.
fuzz: fuzz-deps
	cmake -S . -B $(BUILD)/fuzz $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_TESTS=OFF -DKEL_FUZZ=ON \
	    -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	@failed=; for f in $(BUILD)/fuzz/fuzz/fuzz_*; do \
	    name=$$(basename $$f); mkdir -p fuzz/corpus/$$name $(BUILD)/fuzz/found/$$name $(BUILD)/fuzz/crashes/$$name; \
	    echo "== $$name"; LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp $$f -max_total_time=$(FUZZ_TIME) \
	        -artifact_prefix=$(BUILD)/fuzz/crashes/$$name/ $(BUILD)/fuzz/found/$$name fuzz/corpus/$$name \
	        || failed="$$failed $$name"; \
	done; \
	if [ -n "$$failed" ]; then \
	    echo "Fuzz targets that failed (inputs in $(BUILD)/fuzz/crashes/<target>):$$failed"; exit 1; \
	fi; echo "Every fuzz target passed."

clean:
	rm -rf $(BUILD)
