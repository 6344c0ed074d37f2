// The program's own operator new, which keeps the largest single request since the last
// reset: a parser that sizes a buffer from a length field it has not checked shows here even
// when the allocation happens to succeed.
#include "Allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace fuzz {

namespace {
std::atomic<std::size_t> gLargest{0};
}

void resetLargestAllocation() { gLargest.store(0); }
std::size_t largestAllocation() { return gLargest.load(); }

} // namespace fuzz

namespace {

void* allocate(std::size_t size)
{
    std::size_t seen = fuzz::gLargest.load(std::memory_order_relaxed);
    while (size > seen && !fuzz::gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
