// The filter chain: members, keys and the two passes of its correction.
#include "FailingAllocations.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "options/CMinMaxOptionFilter.h"
#include "options/COptionsFilter_Impl.h"
#include "orbx/IOptionsFilterChain.h"
#include "options/OptionsFactories.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace orbx;

namespace {

Ref<IOptionsFilterChain> newChain()
{
    return Ref<IOptionsFilterChain>::adopt(CreateOptionsFilterChain());
}

// A filter of ranges, one per key.
Ref<COptionsFilter_Impl> ranges(std::initializer_list<std::array<std::int32_t, 4>> rules)
{
    auto filter = Ref<COptionsFilter_Impl>::adopt(new COptionsFilter_Impl());
    for (const auto& r : rules) {
        CMinMaxOptionFilter rule(r[1], r[2], r[3]);
        filter->SetFilter(r[0], &rule);
    }
    return filter;
}

std::vector<std::int32_t> keysOf(IOptionsFilter* filter)
{
    std::vector<std::int32_t> keys;
    for (std::int32_t i = 0; i < filter->GetKeyCount(); ++i)
        keys.push_back(filter->GetKeyAt(i));
    return keys;
}

// A host's filter that may refuse: it corrects what accept says, and counts its calls.
class HostFilter final : public IOptionsFilter {
public:
    HostFilter(std::function<bool(std::int32_t, std::int32_t*)> accept, bool hasDefault, std::int32_t defaultValue)
        : accept_(std::move(accept)), hasDefault_(hasDefault), default_(defaultValue) {}
    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override { return --count_; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    bool IsValid(std::int32_t, std::int32_t value) override
    {
        std::int32_t c = value;
        return accept_(value, &c) && c == value;
    }
    bool Correct(std::int32_t, std::int32_t value, std::int32_t* out) override
    {
        ++corrections;
        return accept_(value, out);
    }
    bool GetDefault(std::int32_t, std::int32_t* out) override
    {
        if (hasDefault_)
            *out = default_;
        return hasDefault_;
    }
    std::int32_t GetKeyCount() override { return 1; }
    std::int32_t GetKeyAt(std::int32_t index) override { return index == 0 ? 1 : -1; }

    int heldByOthers() const { return count_ - 1; }
    int corrections = 0;

private:
    std::function<bool(std::int32_t, std::int32_t*)> accept_;
    bool hasDefault_;
    std::int32_t default_;
    std::int32_t count_ = 1;
};

TEST(OptionsFilterChain, EmptyChainPassesValuesAndHasNoDefault)
{
    auto chain = newChain();
    ASSERT_TRUE(chain);
    std::int32_t out = 0;
    EXPECT_TRUE(chain->IsValid(3, 42));
    EXPECT_TRUE(chain->Correct(3, 42, &out));
    EXPECT_EQ(out, 42);
    out = 5;
    EXPECT_FALSE(chain->GetDefault(3, &out));
    EXPECT_EQ(out, 5);
    EXPECT_EQ(chain->GetKeyCount(), 0);
    EXPECT_EQ(chain->GetKeyAt(0), -1);
}

TEST(OptionsFilterChain, EveryMemberCorrectsInTurn)
{
    auto chain = newChain();
    auto wide = ranges({{1, 0, 1, 0}});
    auto narrow = ranges({{1, 1, 1, 1}});
    chain->AddFilter(wide.get());
    chain->AddFilter(narrow.get());
    std::int32_t out = 0;
    EXPECT_TRUE(chain->Correct(1, 0, &out));
    EXPECT_EQ(out, 1);
    EXPECT_FALSE(chain->IsValid(1, 0));
    EXPECT_TRUE(chain->IsValid(1, 1));
    EXPECT_TRUE(chain->GetDefault(1, &out));
    EXPECT_EQ(out, 1) << "the first member's default 0, corrected by the whole chain";
    EXPECT_FALSE(chain->GetDefault(2, &out)) << "no member has a default for key 2";

    // Order matters: 8 cut to 5 by the first, then raised to 6 by the second.
    auto upTo5 = ranges({{8, 0, 5, 0}});
    auto from6 = ranges({{8, 6, 9, 6}});
    auto ordered = newChain();
    ordered->AddFilter(upTo5.get());
    ordered->AddFilter(from6.get());
    EXPECT_TRUE(ordered->Correct(8, 8, &out));
    EXPECT_EQ(out, 6);
}

TEST(OptionsFilterChain, KeysAreTheUnionAsOfTheLastChange)
{
    auto chain = newChain();
    auto a = ranges({{2, 0, 1, 0}, {5, 0, 1, 0}});
    auto b = ranges({{5, 0, 3, 0}, {9, 0, 1, 0}});
    chain->AddFilter(a.get());
    chain->AddFilter(b.get());
    EXPECT_EQ(keysOf(chain.get()), (std::vector<std::int32_t>{2, 5, 9}));
    EXPECT_EQ(chain->GetKeyAt(3), -1);
    EXPECT_EQ(chain->GetKeyAt(-1), -1);

    CMinMaxOptionFilter later(0, 1, 0);
    a->SetFilter(-7, &later);
    EXPECT_EQ(chain->GetKeyCount(), 3) << "a member's later keys are not seen yet";
    chain->RemoveFilter(b.get());
    EXPECT_EQ(keysOf(chain.get()), (std::vector<std::int32_t>{-7, 2, 5})) << "rebuilt on removal";
}

TEST(OptionsFilterChain, MembersAreReferencedOnceAndReleased)
{
    HostFilter host([](std::int32_t v, std::int32_t* out) { *out = v; return true; }, false, 0);
    auto other = ranges({{1, 0, 1, 0}});
    auto chain = newChain();
    chain->AddFilter(&host);
    chain->AddFilter(&host);
    chain->AddFilter(nullptr);
    EXPECT_EQ(host.heldByOthers(), 1) << "one member, one reference";
    chain->RemoveFilter(other.get());
    EXPECT_EQ(host.heldByOthers(), 1) << "removing a non-member changes nothing";
    std::int32_t out = 0;
    host.corrections = 0;
    chain->Correct(1, 3, &out);
    EXPECT_EQ(host.corrections, 2) << "corrected once, then once more as the only member";
    chain->AddFilter(other.get());
    chain->RemoveFilter(&host);
    EXPECT_EQ(host.heldByOthers(), 0);
    chain->AddFilter(&host);
    chain.reset();
    EXPECT_EQ(host.heldByOthers(), 0) << "the destructor releases every member";
}

TEST(OptionsFilterChain, RefusedCorrectionsFallBackToTheMembersDefaults)
{
    // Accepts only 7 and has the default 7.
    HostFilter onlySeven([](std::int32_t v, std::int32_t* out) { if (v != 7) return false; *out = 7; return true; }, true, 7);
    auto range = ranges({{1, 0, 10, 3}});
    auto chain = newChain();
    chain->AddFilter(&onlySeven);
    chain->AddFilter(range.get());
    std::int32_t out = 0;
    EXPECT_TRUE(chain->Correct(1, 2, &out));
    EXPECT_EQ(out, 7) << "no correction of 2 passed the chain; the default 7 does";
    EXPECT_TRUE(chain->GetDefault(1, &out));
    EXPECT_EQ(out, 7);

    // No member's correction or default is accepted by all: nothing is written.
    HostFilter never([](std::int32_t, std::int32_t*) { return false; }, true, 4);
    chain->AddFilter(&never);
    out = -5;
    EXPECT_FALSE(chain->Correct(1, 2, &out));
    EXPECT_FALSE(chain->GetDefault(1, &out));
    EXPECT_EQ(out, -5);

    // A nested chain settles its own refusal through its defaults, and the outer chain
    // takes that answer.
    auto outer = newChain();
    auto nested = newChain();
    nested->AddFilter(&onlySeven);
    outer->AddFilter(nested.get());
    outer->AddFilter(range.get());
    EXPECT_TRUE(outer->Correct(1, 2, &out));
    EXPECT_EQ(out, 7);
    chain.reset();
    outer.reset();
    nested.reset();
    EXPECT_EQ(onlySeven.heldByOthers(), 0);
    EXPECT_EQ(never.heldByOthers(), 0);
}

TEST(OptionsFilterChain, AnswersAsAFilterAndAsAChain)
{
    auto chain = newChain();
    for (std::int32_t number : {iid::Main, iid::OptionsFilter, iid::OptionsFilterChain}) {
        void* face = nullptr;
        ASSERT_TRUE(chain->QueryInterface(number, &face)) << number;
        EXPECT_EQ(face, static_cast<void*>(chain.get())) << number;
        static_cast<IInterface*>(face)->Release();
    }
    void* none = reinterpret_cast<void*>(1);
    EXPECT_FALSE(chain->QueryInterface(iid::Options, &none));
    EXPECT_EQ(none, nullptr);
}

// A member that finds no room in the chain must not leave a chain that answers as if the
// member's rules were not there: it would allow what that party forbids. Such a chain agrees
// on nothing; the writer makes a new chain each time it is asked for its filter.
TEST(OptionsFilterChain, AChainThatCouldNotTakeAMemberAgreesOnNothing)
{
    auto anyBit = ranges({{4, 0, 1, 0}});
    auto onlyOne = ranges({{4, 1, 1, 1}});
    auto chain = newChain();
    chain->AddFilter(anyBit.get());
    projecttest::failAllocation(0);
    chain->AddFilter(onlyOne.get());
    projecttest::failAllocation(-1);
    EXPECT_EQ(ORBX_GetLastError(), MessageId::MemoryAllocationFailed);
    std::int32_t out = -5;
    EXPECT_FALSE(chain->IsValid(4, 0));
    EXPECT_FALSE(chain->IsValid(7, 0)) << "nor for a key that no member names";
    EXPECT_FALSE(chain->Correct(4, 0, &out));
    EXPECT_FALSE(chain->GetDefault(4, &out));
    EXPECT_EQ(out, -5);
    chain.reset();
    EXPECT_EQ(onlyOne->AddRef(), 2) << "the filter that was not taken is not held";
    onlyOne->Release();
}

} // namespace
