// Project parameters: the fixed image mode, notification before storage, listeners that
// are told twice when added twice, CopyFrom, and the owner cleared by the project.
#include "DataTestSupport.h"

#include "project/CProjectParams_Impl.h"

#include <gtest/gtest.h>

using namespace projecttest;
using orbx::CProjectParams_Impl;

namespace {

orbx::Ref<CProjectParams_Impl> newParams(std::uint8_t flag, orbx::IInterface* project = nullptr)
{
    return adopt(new CProjectParams_Impl(flag, manager(), project));
}

TEST(ProjectParams, ImageModeFixedByFlag)
{
    struct Case {
        std::uint8_t flag;
        std::int32_t mode;
        bool accepted;
        std::int32_t after;
    };
    const Case cases[] = {
        {1, 0, false, 1}, {1, 2, false, 1}, {1, 1, true, 1},  // audio, disc image, video, dump, erase
        {0, 1, true, 1},  {0, 0, true, 0},  {0, 5, true, 5},  // data, copy
    };
    for (const Case& c : cases) {
        Log log;
        ParamsListener l("L", &log);
        auto params = newParams(c.flag);
        EXPECT_EQ(params->IsImageModeFixed(), c.flag != 0);
        EXPECT_EQ(params->GetImageMode(), c.flag);
        params->AddListener(&l);
        log.clear();
        EXPECT_EQ(params->SetImageMode(c.mode), c.accepted) << int(c.flag) << " " << c.mode;
        EXPECT_EQ(params->GetImageMode(), c.after);
        Log told = c.accepted ? Log{"mode " + std::to_string(c.flag) + "->" + std::to_string(c.mode) + " L"} : Log{};
        EXPECT_EQ(log, told) << int(c.flag) << " " << c.mode;
        params->RemoveListener(&l);
    }
}

TEST(ProjectParams, TextsNotifyWithTheNewValueBeforeTheyAreStored)
{
    Log log;
    ParamsListener l("L", &log);
    auto params = newParams(0);
    params->AddListener(&l);
    auto id = str("disc-1");
    params->SetDiscId(id.get());
    params->SetDiscId(id.get());  // the same object again
    params->SetDiscId(nullptr);
    params->SetDiscTypeName(str("DVD+R").get());
    params->SetDiscCategoryName(str("DVD").get());
    EXPECT_EQ(log, (Log{"attach L", "id <null>->disc-1 L", "id disc-1->disc-1 L", "id disc-1-><null> L",
                        "type <null>->DVD+R L", "category <null>->DVD L"}));
    EXPECT_EQ(take(params->GetDiscId()), "<null>");
    EXPECT_EQ(take(params->GetDiscTypeName()), "DVD+R");
    EXPECT_EQ(take(params->GetDiscCategoryName()), "DVD");
    params->RemoveListener(&l);
}

TEST(ProjectParams, ListenerTwiceIsToldTwiceAndRemovedOneEntryAtATime)
{
    Log log;
    ParamsListener l("L", &log);
    {
        auto params = newParams(0);
        params->AddListener(&l);
        params->AddListener(&l);
        params->SetImageMode(1);
        params->RemoveListener(&l);
        params->SetImageMode(0);
        EXPECT_EQ(l.heldByOthers(), 0) << "listeners are never referenced";
    }
    EXPECT_EQ(log, (Log{"attach L", "attach L", "mode 0->1 L", "mode 0->1 L", "detach L", "mode 1->0 L",
                        "detach L"}));
}

TEST(ProjectParams, CopyFromSharesTheTextsAndTellsNobody)
{
    Log log;
    ParamsListener l("L", &log);
    FakeProject project;
    auto source = newParams(1, &project);
    auto id = str("id");
    source->SetDiscId(id.get());
    source->SetDiscTypeName(str("CD-R").get());
    auto copy = newParams(0);
    copy->SetDiscCategoryName(str("old").get());
    copy->AddListener(&l);
    log.clear();
    copy->CopyFrom(source.get());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(copy->IsImageModeFixed());
    EXPECT_EQ(copy->GetImageMode(), 1);
    auto sharedId = adopt(copy->GetDiscId());
    EXPECT_EQ(sharedId.get(), id.get());
    EXPECT_EQ(take(copy->GetDiscCategoryName()), "<null>");
    EXPECT_EQ(adopt(copy->GetProject()).get(), &project);
    copy->RemoveListener(&l);
}

TEST(ProjectParams, ProjectIsNotReferencedAndClearedByItsProject)
{
    FakeProject project;
    auto params = newParams(0, &project);
    EXPECT_EQ(project.count, 1);
    {
        auto p = adopt(params->GetProject());
        EXPECT_EQ(p.get(), &project);
        EXPECT_EQ(project.count, 2);
    }
    params->ClearProject();
    EXPECT_EQ(params->GetProject(), nullptr);
    EXPECT_EQ(project.count, 1);
}

} // namespace
