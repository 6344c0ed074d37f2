#include "../helpers/HelperExit.h"
#include "HelperProcess.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryTearDownTest, AccessorAfterTearDownThrowsInsteadOfHanging)
{
    HelperProcess helper(L"after-teardown");
    ASSERT_TRUE(helper.started());
    EXPECT_EQ(helper.wait(30000), static_cast<int>(HelperExit::threw));
}

TEST(RegistryTearDownTest, ProcessEndWaitsForAThreadThatStillUsesSingletons)
{
    HelperProcess helper(L"thread-at-exit");
    ASSERT_TRUE(helper.started());
    EXPECT_EQ(helper.wait(30000), static_cast<int>(HelperExit::ok));
}

} // namespace
