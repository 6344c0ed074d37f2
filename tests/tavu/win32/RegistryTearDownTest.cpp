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
    // The text's own singletons (encodings, empty strings, Unicode tables) must outlive the
    // wait as the registry's do, also when the process made its first text after the registry.
    for (const wchar_t* mode : {L"thread-at-exit", L"text-at-exit"}) {
        HelperProcess helper(mode);
        ASSERT_TRUE(helper.started());
        EXPECT_EQ(helper.wait(30000), static_cast<int>(HelperExit::ok)) << mode;
    }
}

} // namespace
