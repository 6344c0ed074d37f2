#pragma once
// The test program's own global operator new and delete, all of them through one function the
// program defines, so that a test can watch or fail the allocations the code under test makes.
// A program includes this from exactly one source file: the operators are its definitions.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace orbxtest {

// Every operator new of the program comes here; it throws std::bad_alloc to fail a request.
void* testAllocate(std::size_t size);

// The allocation itself, for testAllocate once it lets a request through.
inline void* heapAllocate(std::size_t size)
{
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace orbxtest

void* operator new(std::size_t size) { return orbxtest::testAllocate(size); }
void* operator new[](std::size_t size) { return orbxtest::testAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return orbxtest::testAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return orbxtest::testAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
