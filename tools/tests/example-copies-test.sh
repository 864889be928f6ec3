#!/bin/sh
# The working copies of `make run`: made when missing, following an example
# they were not changed from, and never replaced once changed; and `make run`
# opens the copies, not the repository's examples.
#
#   example-copies-test.sh SOURCE_DIR
set -eu
source=$1
script=$source/tools/example-copies.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/examples"
printf 'first\n' > "$work/examples/a.tdb"
printf 'region\n' > "$work/examples/b.rdb"
fail() { echo "FAILED: $*"; exit 1; }

out=$("$script" "$work/examples" "$work/run" a.tdb b.rdb)
[ -z "$out" ] || fail "a first copy says nothing: $out"
cmp -s "$work/examples/a.tdb" "$work/run/a.tdb" || fail "a.tdb copied"
cmp -s "$work/examples/b.rdb" "$work/run/b.rdb" || fail "b.rdb copied"

# A newer example replaces a copy that was not changed.
printf 'second\n' > "$work/examples/a.tdb"
out=$("$script" "$work/examples" "$work/run" a.tdb b.rdb)
[ "$(cat "$work/run/a.tdb")" = second ] || fail "unchanged copy follows the example"
case $out in *"updated from"*) ;; *) fail "the update is said: $out" ;; esac

# A changed copy is kept, and that is said, also when the example changes.
printf 'my edits\n' > "$work/run/a.tdb"
printf 'third\n' > "$work/examples/a.tdb"
out=$("$script" "$work/examples" "$work/run" a.tdb b.rdb)
[ "$(cat "$work/run/a.tdb")" = "my edits" ] || fail "a changed copy is kept"
case $out in *"a.tdb: kept with your changes"*) ;; *) fail "keeping it is said: $out" ;; esac
case $out in *"b.rdb"*) fail "an unchanged copy says nothing: $out" ;; esac
[ "$(cat "$work/examples/a.tdb")" = third ] || fail "the example is never written"

# What `make run` would start (make -n runs nothing but the recursive make of
# the packages check, itself in dry-run mode).
line=$(make -s -n -C "$source" run BUILD="$work/build" | grep 'bin/verbatix ')
case $line in
*"$work/build/run/examples/translations.tdb $work/build/run/examples/regions.rdb") ;;
*) fail "make run opens the copies in its build folder: $line" ;;
esac
echo "example copies: ok"
