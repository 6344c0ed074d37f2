#include "LargestAllocation.h"

#include "tests/support/ReplacedOperatorNew.h"

namespace {

thread_local int tWatches = 0;
thread_local std::size_t tLargest = 0;

} // namespace

void* orbxtest::testAllocate(std::size_t size)
{
    if (tWatches > 0 && size > tLargest)
        tLargest = size;
    return heapAllocate(size);
}

namespace fstest {

AllocationWatch::AllocationWatch()
{
    if (tWatches++ == 0)
        tLargest = 0;
}

AllocationWatch::~AllocationWatch() { --tWatches; }

std::size_t AllocationWatch::largest() const { return tLargest; }

} // namespace fstest
