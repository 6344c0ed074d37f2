#include "LargestAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int tWatches = 0;
thread_local std::size_t tLargest = 0;

void* allocate(std::size_t size)
{
    if (tWatches > 0 && size > tLargest)
        tLargest = size;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

namespace fstest {

AllocationWatch::AllocationWatch()
{
    if (tWatches++ == 0)
        tLargest = 0;
}

AllocationWatch::~AllocationWatch() { --tWatches; }

std::size_t AllocationWatch::largest() const { return tLargest; }

} // namespace fstest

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
