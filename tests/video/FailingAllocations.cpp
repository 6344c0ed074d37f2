#include "FailingAllocations.h"

#include "tests/support/ReplacedOperatorNew.h"

#include <gtest/gtest.h>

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

namespace videotest {

void failAllocation(int n)
{
    tCountdown = n;
    tFailed = false;
}

bool allocationFailed() { return tFailed; }

int failEachAllocation(const std::function<void()>& call)
{
    for (int n = 0;; ++n) {
        failAllocation(n);
        try {
            call();
        } catch (const std::bad_alloc&) {
            failAllocation(-1);
            ADD_FAILURE() << "allocation " << n << " failed out of the call";
            return n;
        }
        const bool failed = allocationFailed();
        failAllocation(-1);
        if (!failed)
            return n;
    }
}

} // namespace videotest
