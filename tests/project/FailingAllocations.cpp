/*
 * Replaces the global operator new and delete with versions on malloc and free, so that a test can
 * make one chosen allocation of its own thread fail and then ask whether it came to that.
 */
#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int tCountdown = -1;
thread_local bool tFailed = false;

void* allocate(std::size_t size)
{
    // With n = 2 two allocations pass and the third throws. The countdown then rests at -1, which
    // means off, so later allocations pass again.
    if (tCountdown >= 0 && tCountdown-- == 0) {
        tFailed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like exhausted memory, so at least one byte is
    // asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace projecttest {

void failAllocation(int n)
{
    tCountdown = n;
    tFailed = false;
}

bool allocationFailed() { return tFailed; }

} // namespace projecttest

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
