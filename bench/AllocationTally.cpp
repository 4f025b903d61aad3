/*
 * Replaces the program's malloc family and its operators new and delete, counting allocations on
 * the way to glibc. Opening a tally zeroes the calling thread's two counters and starts the count;
 * closing it stops the count and returns them. Both kinds of block come from the same glibc heap,
 * so releases go straight to it, uncounted.
 */
#include "bench/AllocationTally.h"

#include <cstddef>
#include <new>

// glibc's own allocator entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
}

namespace {

// Per thread, so other threads' allocations stay out of the tally and the counters need no lock.
thread_local bool t_open = false;
thread_local bool t_inNew = false;
thread_local long t_cxx = 0;
thread_local long t_c = 0;

void* NewBlock(std::size_t size) {
    if (t_open) ++t_cxx;
    t_inNew = true;
    // A request for 0 bytes becomes 1, since new must return a non-null pointer and null here
    // means failure.
    void* p = __libc_malloc(size ? size : 1);
    t_inNew = false;
    if (!p) throw std::bad_alloc();
    return p;
}

void CountC() {
    if (t_open && !t_inNew) ++t_c;
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
    CountC();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    CountC();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    // Counts as one allocation even when it resizes a block already counted.
    CountC();
    return __libc_realloc(p, size);
}
void free(void* p) {
    __libc_free(p);
}
}

void* operator new(std::size_t size) {
    return NewBlock(size);
}
void* operator new[](std::size_t size) {
    return NewBlock(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return NewBlock(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return NewBlock(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}

namespace Bench {

void OpenTally() {
    t_cxx = 0;
    t_c = 0;
    t_open = true;
}

Allocations CloseTally() {
    t_open = false;
    return {t_cxx, t_c};
}

}  // namespace Bench
