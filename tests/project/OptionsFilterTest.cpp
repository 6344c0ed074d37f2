// The filter of one rule per key, and the builder that hosts fill it with.
#include "FailingAllocations.h"

#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "options/CIntListOptionFilter.h"
#include "options/CMinMaxOptionFilter.h"
#include "options/COptionsFilter_Impl.h"
#include "orbx/IBuildOptionsFilter.h"
#include "options/OptionsFactories.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace orbx;

namespace {

Ref<COptionsFilter_Impl> newFilter()
{
    return Ref<COptionsFilter_Impl>::adopt(new COptionsFilter_Impl());
}

std::vector<std::int32_t> keysOf(IOptionsFilter* filter)
{
    std::vector<std::int32_t> keys;
    for (std::int32_t i = 0; i < filter->GetKeyCount(); ++i)
        keys.push_back(filter->GetKeyAt(i));
    return keys;
}

TEST(OptionsFilter, EmptyFilterAllowsEverythingAndHasNoKeys)
{
    auto filter = newFilter();
    for (std::int32_t index : {-1, 0, 1, INT_MIN})
        EXPECT_EQ(filter->GetKeyAt(index), -1) << index;
    std::int32_t out = 77;
    EXPECT_TRUE(filter->IsValid(5, INT_MIN));
    EXPECT_TRUE(filter->Correct(5, -9, &out));
    EXPECT_EQ(out, -9);
    out = 77;
    EXPECT_FALSE(filter->GetDefault(5, &out));
    EXPECT_EQ(out, 77) << "out untouched without a default";
    EXPECT_EQ(filter->GetKeyCount(), 0) << "queries add no keys";
}

TEST(OptionsFilter, RulesAnswerForTheirKeysInAscendingOrder)
{
    auto filter = newFilter();
    CMinMaxOptionFilter buffer(65536, 536870912, 16777216);
    std::int32_t modes[] = {1, 3, 0, 2};
    CIntListOptionFilter writeModes(modes, 4, -1);
    filter->SetFilter(8, &buffer);
    filter->SetFilter(5, &writeModes);
    filter->SetFilter(-2, nullptr);
    EXPECT_EQ(keysOf(filter.get()), (std::vector<std::int32_t>{-2, 5, 8}));
    EXPECT_EQ(filter->GetKeyAt(3), -1);

    std::int32_t out = 0;
    EXPECT_TRUE(filter->Correct(8, 1000, &out));
    EXPECT_EQ(out, 65536);
    EXPECT_FALSE(filter->IsValid(8, 1000));
    EXPECT_TRUE(filter->IsValid(8, 65536));
    EXPECT_TRUE(filter->GetDefault(5, &out));
    EXPECT_EQ(out, -1);
    EXPECT_TRUE(filter->Correct(5, -1, &out));
    EXPECT_EQ(out, 0);

    // A key listed without a rule behaves as an unrestricted one.
    EXPECT_TRUE(filter->IsValid(-2, 12345));
    EXPECT_TRUE(filter->Correct(-2, 12345, &out));
    EXPECT_EQ(out, 12345);
    EXPECT_FALSE(filter->GetDefault(-2, &out));
    for (std::int32_t key : {0, 6, 9, INT_MAX}) {
        filter->IsValid(key, 1);
        filter->Correct(key, 1, &out);
        filter->GetDefault(key, &out);
    }
    EXPECT_EQ(filter->GetKeyCount(), 3) << "queries add no keys";
}

TEST(OptionsFilter, SetFilterKeepsAClonedRuleAndReplacesTheKeysOldOne)
{
    auto filter = newFilter();
    {
        CMinMaxOptionFilter temporary(0, 1, 1);
        filter->SetFilter(4, &temporary);
    }
    std::int32_t out = 0;
    EXPECT_TRUE(filter->GetDefault(4, &out)) << "the rule outlived the one it was cloned from";
    EXPECT_EQ(out, 1);
    CMinMaxOptionFilter narrower(0, 0, 0);
    filter->SetFilter(4, &narrower);
    EXPECT_EQ(filter->GetKeyCount(), 1);
    EXPECT_TRUE(filter->Correct(4, 1, &out));
    EXPECT_EQ(out, 0);
    filter->SetFilter(4, nullptr);
    EXPECT_EQ(filter->GetKeyCount(), 1);
    EXPECT_FALSE(filter->GetDefault(4, &out)) << "a null rule drops the rule but keeps the key";
}

class Builder : public ::testing::Test {
protected:
    Ref<IBuildOptionsFilter> builder = Ref<IBuildOptionsFilter>::adopt(CreateBuildOptionsFilter());
    Ref<IOptionsFilter> take() { return Ref<IOptionsFilter>::adopt(builder->GetFilter()); }
};

TEST_F(Builder, HandsOutNothingBeforeFinish)
{
    ASSERT_TRUE(builder);
    builder->SetRange(1, 0, 1, 0);
    builder->Finish();
    EXPECT_FALSE(take()) << "no filter without Begin";
    builder->Begin();
    builder->SetRange(1, 0, 1, 0);
    EXPECT_FALSE(take()) << "none before Finish";
    builder->Finish();
    auto first = take();
    auto second = take();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get()) << "the same object each time";
    EXPECT_EQ(first->AddRef(), 4) << "a reference for each caller and the builder's own";
    first->Release();
    EXPECT_EQ(first->GetKeyCount(), 1);
}

TEST_F(Builder, RulesAfterFinishChangeNothing)
{
    builder->Begin();
    builder->SetRange(8, 65536, 536870912, 16777216);
    builder->Finish();
    builder->SetRange(8, 0, 0, 0);
    builder->SetRange(9, 0, 1, 1);
    std::int32_t modes[] = {0, 2};
    builder->SetList(5, modes, 2, 0);
    auto filter = take();
    EXPECT_EQ(filter->GetKeyCount(), 1);
    std::int32_t out = 0;
    EXPECT_TRUE(filter->Correct(8, 1000, &out));
    EXPECT_EQ(out, 65536);
}

TEST_F(Builder, ListsAreCopiedAndBadListsAreSafe)
{
    builder->Begin();
    std::int32_t values[] = {4, 16};
    builder->SetList(6, values, 2, 4);
    values[0] = 99;
    builder->SetList(7, nullptr, 0, 1);
    builder->SetList(19, values, -5, 2);
    builder->SetRange(9, 0, 1, 1);
    builder->SetList(9, nullptr, 3, 0);
    builder->Finish();
    auto filter = take();
    std::int32_t out = 0;
    EXPECT_TRUE(filter->Correct(6, 5, &out));
    EXPECT_EQ(out, 4) << "the builder copied the values";
    EXPECT_TRUE(filter->Correct(7, 3, &out));
    EXPECT_EQ(out, 1) << "an empty list corrects to its default";
    EXPECT_TRUE(filter->Correct(19, 99, &out));
    EXPECT_EQ(out, 2) << "a negative count is an empty list";
    EXPECT_TRUE(filter->Correct(9, 5, &out));
    EXPECT_EQ(out, 1) << "null values with a count left the key's rule as it was";
}

TEST_F(Builder, AFilterHandedOutStaysAsItIsAfterTheNextBegin)
{
    builder->Begin();
    builder->SetRange(1, 0, 1, 0);
    builder->Finish();
    auto old = take();
    builder->Begin();
    builder->SetRange(2, 5, 5, 5);
    builder->SetRange(1, 1, 1, 1);
    EXPECT_FALSE(take()) << "the new filter is not finished";
    builder->Finish();
    auto fresh = take();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh.get(), old.get());
    EXPECT_EQ(keysOf(old.get()), (std::vector<std::int32_t>{1}));
    std::int32_t out = 0;
    EXPECT_TRUE(old->GetDefault(1, &out));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(keysOf(fresh.get()), (std::vector<std::int32_t>{1, 2}));
    builder.reset();
    EXPECT_EQ(fresh->GetKeyCount(), 2) << "the filter outlives its builder";
}

// A rule that finds no memory is not quietly left out of the filter: the filter would say
// nothing of its key, which then takes any value. The builder hands out nothing until the
// next Begin starts again.
TEST_F(Builder, ARuleThatCouldNotBeKeptLeavesNoFilterToHandOut)
{
    std::int32_t modes[] = {1, 3, 0, 2};
    const std::function<void()> rules[] = {
        [&] { builder->SetRange(8, 65536, 536870912, 16777216); },
        [&] { builder->SetList(5, modes, 4, -1); },
    };
    for (const auto& lost : rules) {
        builder->Begin();
        builder->SetRange(1, 0, 1, 0);
        projecttest::failAllocation(0);
        lost();
        projecttest::failAllocation(-1);
        builder->SetRange(9, 0, 1, 1);
        builder->Finish();
        EXPECT_FALSE(take()) << "a filter without one of its rules";
        EXPECT_EQ(ORBX_GetLastError(), MessageId::MemoryAllocationFailed);
        builder->Begin();
        lost();
        builder->Finish();
        auto again = take();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetKeyCount(), 1);
    }
}

} // namespace
