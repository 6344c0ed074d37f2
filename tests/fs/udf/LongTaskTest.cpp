#include "fs/CUserAborted.h"
#include "fs/udf/CLongTask.h"

#include <gtest/gtest.h>

#include <vector>

using fs::udf::CLongTask;
using fs::udf::SProgress;

namespace {

class RecordingCallback final : public fs::dg::CInterface {
public:
    std::unique_ptr<fs::dg::CInterface> Clone() const override { return std::make_unique<RecordingCallback>(*this); }
    bool Invoke(int value) override
    {
        values.push_back(value);
        return value < cancelFrom;
    }
    std::vector<int> values;
    int cancelFrom = 1000;
};

TEST(LongTask, MovesTheParentsProgressByAHundredOverItsScale)
{
    RecordingCallback callback;
    SProgress parent;
    parent.progress = 10;
    parent.callback = &callback;
    {
        CLongTask task(parent, 4);
        EXPECT_EQ(parent.progress, 10);
        EXPECT_TRUE(task.ReportToParent(40));
        EXPECT_EQ(parent.progress, 20);
    }
    EXPECT_EQ(parent.progress, 35);
    EXPECT_EQ(callback.values, (std::vector<int>{10, 20, 35}));
    EXPECT_FALSE(parent.aborted);
}

TEST(LongTask, NestedScopesReportThroughTheirParent)
{
    SProgress top;
    {
        CLongTask outer(top, 2);  // 0 to 50
        {
            CLongTask inner(outer, 2);  // half of the outer scope
        }
        EXPECT_EQ(outer.progress, 50);
        EXPECT_EQ(top.progress, 25);
    }
    EXPECT_EQ(top.progress, 50);
}

TEST(LongTask, ACallbackAnsweringFalseCancels)
{
    RecordingCallback callback;
    callback.cancelFrom = 30;
    SProgress parent;
    parent.callback = &callback;
    {
        CLongTask task(parent, 1);
        EXPECT_THROW(task.ReportToParent(50), fs::CUserAborted);
        EXPECT_TRUE(parent.aborted);
        // The destructor reports 100 again without throwing.
    }
    EXPECT_TRUE(parent.aborted);

    // A scope opened in a parent already cancelled goes on but answers false.
    callback.cancelFrom = 1000;
    CLongTask late(parent, 1);
    EXPECT_FALSE(late.ReportToParent(10));
}

TEST(LongTask, AScopeOpenedAfterTheUserCancelledStopsAtOnce)
{
    RecordingCallback callback;
    callback.cancelFrom = 0;
    SProgress parent;
    parent.callback = &callback;
    EXPECT_THROW(CLongTask(parent, 1), fs::CUserAborted);
}

} // namespace
