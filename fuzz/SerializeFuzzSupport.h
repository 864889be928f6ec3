// Shared by the serialisation readers' fuzz targets (each program includes it
// once): failing loudly, freeing a root read from outside input, and leak
// detection off while fuzzing unless asked for (-detect_leaks=1).
//
// Leak detection is off while fuzzing because an input may describe a graph in
// which some objects have no owner, as in the program that wrote it (a
// structure with item counting off, or an object that is not an item, held by a
// container or carried by a tree node). What the readers themselves must free
// (an object of the wrong class, one a set refuses, everything made before an
// exception) is checked by the unit tests, and the kept inputs are replayed
// under LeakSanitizer by `make test`.
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "Object.h"
#include "kelItem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace fuzzsupport {

[[noreturn]] inline void Fail(const char* Target, const char* What)
{
    std::fprintf(stderr, "%s: %s\n", Target, What);
    std::abort();
}

// A root read from outside input belongs to the caller: an item drops the
// caller's reference, anything else dies.
struct RootFreer {
    void operator()(rtl::TObject* Obj) const
    {
        if (auto* item = dynamic_cast<TkelItem*>(Obj))
            item->Free();
        else
            rtl::Free(Obj);
    }
};
using Root = std::unique_ptr<rtl::TObject, RootFreer>;

template <class T>
using Owned = rtl::Owned<T>;

inline bool leakDetectionOff = false;

// Runs a read of outside input. A raised error is an honest answer to damaged
// input (false); errors that show a fault of the reader end the run.
template <class ReadInput>
bool ReadJudged(const char* Target, ReadInput&& Read)
{
    try {
        Read();
        return true;
    } catch (const ERefCountException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail(Target, "an item was destroyed while still referenced");
    } catch (const rtl::EListError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail(Target, "the reader's list counters went wrong");
    } catch (const rtl::EOverflow& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail(Target, "the reader's list or node stacks went wrong");
    } catch (const std::bad_alloc&) {
        // Every size a reader takes from its input is bounded by what the input
        // holds: an allocation that fails was asked for by a size that was not.
        Fail(Target, "an allocation failed: a size taken from the input is not bounded");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace fuzzsupport

// Asked by LeakSanitizer before its check at exit.
extern "C" int __lsan_is_turned_off()
{
    return fuzzsupport::leakDetectionOff;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-detect_leaks=", 14) == 0) {
            fuzzsupport::leakDetectionOff = std::strcmp((*argv)[i] + 14, "0") == 0;
            return 0;
        }
    }
    fuzzsupport::leakDetectionOff = true;
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    static char noLeaks[] = "-detect_leaks=0";
    args.insert(args.begin() + 1, noLeaks);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}
