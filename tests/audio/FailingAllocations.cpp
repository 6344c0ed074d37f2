#include "FailingAllocations.h"

#include "tests/support/ReplacedOperatorNew.h"

namespace {

thread_local int tCountdown = -1;
thread_local bool tFailed = false;

} // namespace

void* orbxtest::testAllocate(std::size_t size)
{
    if (tCountdown >= 0 && tCountdown-- == 0) {
        tFailed = true;
        throw std::bad_alloc();
    }
    return heapAllocate(size);
}

namespace audiotest {

void failAllocation(int n)
{
    tCountdown = n;
    tFailed = false;
}

bool allocationFailed() { return tFailed; }

} // namespace audiotest
