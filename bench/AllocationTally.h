// Counts heap allocations on the calling thread while a tally is open: operator new (C++ code:
// the project's, the standard library's) apart from malloc, calloc and realloc called directly
// (C code: the GL driver, SDL). Linking AllocationTally.cpp replaces both for the whole program.
#pragma once

namespace Bench {

struct Allocations {
    long cxx = 0;  // operator new
    long c = 0;    // malloc, calloc, realloc
};

void OpenTally();
Allocations CloseTally();

}  // namespace Bench
