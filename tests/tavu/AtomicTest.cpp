/*
 * Checks on a single thread what the atomic counter functions return and store: atomicDecrement
 * answers whether the counter is still nonzero, so 1 gives false and 0, which becomes -1, gives
 * true.
 */
#include "tavu/atomic.h"

#include <gtest/gtest.h>

using namespace tavu;

namespace {

TEST(AtomicTest, CountersReportAsDocumented)
{
    struct Case { std::int32_t start; bool decrementResult; std::int32_t afterDecrement; };
    const Case cases[] = {{1, false, 0}, {0, true, -1}, {2, true, 1}, {-999999, true, -1000000}};
    for (const Case& c : cases) {
        std::int32_t counter = c.start;
        EXPECT_EQ(atomicDecrement(&counter), c.decrementResult) << c.start;
        EXPECT_EQ(counter, c.afterDecrement);
        atomicIncrement(&counter);
        EXPECT_EQ(counter, c.start);
    }
    std::int32_t counter = 7;
    // The answer is the value before the addition.
    EXPECT_EQ(atomicAdd(&counter, 5), 7);
    EXPECT_EQ(counter, 12);
    atomicSubtract(&counter, 20);
    EXPECT_EQ(counter, -8);
}

} // namespace
