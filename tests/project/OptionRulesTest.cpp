// The rules of single keys: ranges, lists and the unrestricted base.
#include "options/CIntListOptionFilter.h"
#include "options/CMinMaxOptionFilter.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <typeinfo>
#include <vector>

using namespace orbx;

namespace {

struct Expect {
    std::int32_t value;
    std::int32_t corrected;
    // Kept apart from corrected because the two can disagree: the range 5..2 corrects 2 to 2 and
    // still calls it invalid.
    bool valid;
};

struct RuleCase {
    const char* name;
    // Shared, because building the vector from a braced list copies each case, which a unique_ptr
    // would not allow.
    std::shared_ptr<COptionFilter> rule;
    std::int32_t defaultValue;
    std::vector<Expect> expect;
};

std::shared_ptr<COptionFilter> list(std::vector<std::int32_t> values, std::int32_t defaultValue)
{
    // values is destroyed when this function returns, so the filter must have copied it by then.
    // For an empty vector data() may be null, and the count of 0 keeps it from being read.
    return std::make_shared<CIntListOptionFilter>(values.data(), static_cast<std::int32_t>(values.size()), defaultValue);
}

std::shared_ptr<COptionFilter> range(std::int32_t min, std::int32_t max, std::int32_t defaultValue)
{
    return std::make_shared<CMinMaxOptionFilter>(min, max, defaultValue);
}

std::vector<RuleCase> cases()
{
    // Serves two cases. With a count of -3 no value is taken. Without a count the reading ends at
    // the first 0, so only 4 belongs to the list, and the 1 passed there is the default.
    static const std::int32_t fourZeroEight[] = {4, 0, 8};
    // A list corrects to its nearest member: from {1, 3}, 2 is 1 away from both and the earlier
    // wins. For -1 in {INT_MAX, INT_MIN} the distance to INT_MAX wraps to a negative number and
    // beats INT_MAX, the distance to INT_MIN. A range raises to min first and then lowers to max,
    // so 0 in 5..2 becomes 5 and then 2.
    return {
        {"list tie goes to the earlier", list({1, 3}, 0), 0,
         {{2, 1, false}, {4, 3, false}, {3, 3, true}, {1, 1, true}, {-100, 1, false}}},
        {"write modes with default -1", list({1, 3, 0, 2}, -1), -1,
         {{-1, 0, false}, {0, 0, true}, {2, 2, true}, {7, 3, false}}},
        {"empty list corrects to the default", list({}, 5), 5,
         {{5, 5, true}, {0, 5, false}, {INT_MIN, 5, false}, {INT_MAX, 5, false}}},
        {"negative count is an empty list",
         std::make_shared<CIntListOptionFilter>(fourZeroEight, -3, 7), 7, {{4, 7, false}, {7, 7, true}}},
        {"zero-terminated list stops at the first 0",
         std::make_shared<CIntListOptionFilter>(fourZeroEight, 1), 1, {{8, 4, false}, {4, 4, true}, {0, 4, false}}},
        // 0 - INT_MIN wraps to INT_MIN, whose magnitude wraps to INT_MIN again: negative, so
        // nearer than 5 and nearer than anything after it.
        {"distance wraps in 32 bits", list({5, INT_MIN}, 9), 9, {{0, INT_MIN, false}, {5, 5, true}}},
        {"wrapped distance beats a member", list({INT_MIN, 0}, 9), 9, {{0, INT_MIN, false}, {INT_MIN, 0, false}}},
        {"extremes do not overflow", list({INT_MAX, INT_MIN}, 0), 0,
         {{INT_MAX, INT_MAX, true}, {INT_MIN, INT_MIN, true}, {-1, INT_MAX, false}}},
        {"range 0..1", range(0, 1, 1), 1, {{7, 1, false}, {-3, 0, false}, {0, 0, true}, {1, 1, true}}},
        {"range 0..0", range(0, 0, 0), 0, {{INT_MIN, 0, false}, {0, 0, true}, {INT_MAX, 0, false}}},
        {"range with min above max gives max", range(5, 2, 3), 3,
         {{0, 2, false}, {9, 2, false}, {2, 2, false}, {5, 2, false}, {3, 2, false}}},
        {"range over all values", range(INT_MIN, INT_MAX, 4), 4, {{INT_MIN, INT_MIN, true}, {INT_MAX, INT_MAX, true}}},
        {"the base allows everything", std::make_shared<COptionFilter>(), 0, {{INT_MIN, INT_MIN, true}, {42, 42, true}}},
    };
}

TEST(OptionRules, CorrectValidAndDefaultOfEveryKind)
{
    for (const RuleCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // The default is returned as given and need not be allowed: the list {1, 3} answers 0.
        EXPECT_EQ(c.rule->Default(), c.defaultValue);
        for (const Expect& e : c.expect) {
            EXPECT_EQ(c.rule->Correct(e.value), e.corrected) << "value " << e.value;
            EXPECT_EQ(c.rule->IsValid(e.value), e.valid) << "value " << e.value;
        }
    }
}

TEST(OptionRules, ClonesAnswerAsTheOriginalAndOwnTheirValues)
{
    for (const RuleCase& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<COptionFilter> clone = c.rule->Clone();
        // Clone is called through the base, so the exact type is compared; a copy cut down to
        // COptionFilter would allow every value.
        EXPECT_EQ(typeid(*clone), typeid(*c.rule));
        EXPECT_EQ(clone->Default(), c.defaultValue);
        for (const Expect& e : c.expect)
            EXPECT_EQ(clone->Correct(e.value), e.corrected) << "value " << e.value;
    }
    std::vector<std::int32_t> values{10, 20};
    CIntListOptionFilter copied(values.data(), 2, 0);
    // Two values replace two, so the vector's storage is overwritten in place. A filter that had
    // only kept the pointer would now see -1 twice.
    values.assign({-1, -1});
    std::unique_ptr<COptionFilter> clone = copied.Clone();
    // 19 is 9 away from 10 and 1 away from 20.
    EXPECT_EQ(copied.Correct(19), 20) << "the list keeps its own copy of the values";
    EXPECT_EQ(clone->Correct(11), 10);
}

} // namespace
