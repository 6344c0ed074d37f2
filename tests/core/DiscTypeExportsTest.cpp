// Disc-type names, categories, predicates and speeds through the exports.
#include "OrbxDll.h"

#include <cmath>
#include <set>
#include <vector>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;
using orbxtest::takeNarrow;

namespace {

class DiscTypeExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
    }
    void TearDown() override
    {
        if (manager)
            releaseSlot(manager);
    }

    // An IString made by the manager (slot 26) from narrow text.
    void* makeString(const char* text) { return callSlot<void*>(manager, 26, text, std::int32_t(-1)); }

    std::int32_t intFromName(const char* exportName, const char* text)
    {
        void* s = makeString(text);
        std::int32_t r = dll.call<std::int32_t>(exportName, s);
        releaseSlot(s);
        return r;
    }

    bool predicate(const char* name, std::int32_t type) { return dll.call<bool>(name, type); }

    OrbxDll dll;
    void* manager = nullptr;
};

TEST_F(DiscTypeExports, NamesOfTypesAndCategories)
{
    struct { std::int32_t type; const char* name; } cases[] = {
        {0, "CD-ROM"}, {9, "DVD+R DL"}, {10, "DVD-RW (RO)"}, {12, "DVD-R DL (LJ)"},
        {15, "BD-R (RR)"}, {19, "HDDVD-RW"}, {-1, "UNKNOWN"}, {20, "UNKNOWN"},
    };
    for (auto& c : cases)
        EXPECT_EQ(takeNarrow(dll.call<void*>("ORBX_GetStringFromDiscType", c.type)), c.name) << c.type;
    EXPECT_EQ(takeNarrow(dll.call<void*>("ORBX_GetStringFromDiscTypeCategory", std::int32_t(3))), "HDDVD");
    EXPECT_EQ(takeNarrow(dll.call<void*>("ORBX_GetStringFromDiscTypeCategory", std::int32_t(4))), "UNKNOWN");
}

TEST_F(DiscTypeExports, NumbersFromNamesIgnoreLetterCase)
{
    EXPECT_EQ(intFromName("ORBX_GetIntFromDiscType", "dvd+r dl"), 9);
    EXPECT_EQ(intFromName("ORBX_GetIntFromDiscType", "DVD-RW (RO)"), 10);
    EXPECT_EQ(intFromName("ORBX_GetIntFromDiscType", "UNKNOWN"), -1);
    EXPECT_EQ(intFromName("ORBX_GetIntFromDiscType", "DVD-RW "), -1);
    EXPECT_EQ(dll.call<std::int32_t>("ORBX_GetIntFromDiscType", static_cast<void*>(nullptr)), -1);
    EXPECT_EQ(intFromName("ORBX_GetIntFromDiscTypeCategory", "bd"), 2);
    EXPECT_EQ(intFromName("ORBX_GetIntFromDiscTypeCategory", "UNKNOWN"), -1);
}

TEST_F(DiscTypeExports, CategoriesPrimaryTypesAndSameDisc)
{
    for (auto [type, category] : {std::pair{-1, -1}, {20, -1}, {2, 0}, {3, 1}, {12, 1}, {13, 2}, {16, 2}, {17, 3}})
        EXPECT_EQ(dll.call<std::int32_t>("ORBX_GetDiscTypeCategory", std::int32_t(type)), category) << type;
    for (auto [type, primary] : {std::pair{10, 7}, {12, 11}, {15, 14}, {7, 7}, {-5, -5}})
        EXPECT_EQ(dll.call<std::int32_t>("ORBX_GetPrimaryDiscType", std::int32_t(type)), primary) << type;
    struct { std::int32_t a, b; bool same; } cases[] = {
        {3, 8, true}, {7, 10, true}, {5, 6, false}, {1, 5, false}, {-1, 20, false}, {-1, -1, true},
    };
    for (auto& c : cases)
        EXPECT_EQ(dll.call<bool>("ORBX_DiscTypesComePossiblyFromSameDisc", c.a, c.b), c.same) << c.a << "," << c.b;
}

TEST_F(DiscTypeExports, PredicatesOverEveryValue)
{
    struct { const char* name; std::set<int> trueFor; bool outsideRange; } table[] = {
        {"ORBX_CanDiscTypeBeFinalized", {0, 1, 2, 3, 5, 6, 7, 9, 11, 12, 13, 14, 15, 17, 18}, true},
        {"ORBX_HasDiscTypeTracksAfterErase", {4, 8, 15, 16, 19}, false},
        {"ORBX_IsDiscTypeEraseable", {2, 4, 7, 8, 10, 15, 16, 19}, false},
        {"ORBX_IsDiscTypeRewriteable", {2, 4, 7, 8, 10, 15, 16, 19}, false},
        {"ORBX_IsDiscTypeFormatable", {4, 7, 8, 10, 15, 16, 19}, false},
        {"ORBX_IsDiscTypePreformatted", {4}, false},
        {"ORBX_IsDiscTypeWriteable", {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 14, 16, 18, 19}, false},
    };
    for (auto& row : table) {
        for (int t = 0; t < 20; ++t)
            EXPECT_EQ(predicate(row.name, t), row.trueFor.count(t) == 1) << row.name << " " << t;
        EXPECT_EQ(predicate(row.name, -1), row.outsideRange) << row.name;
        EXPECT_EQ(predicate(row.name, 20), row.outsideRange) << row.name;
    }
}

TEST_F(DiscTypeExports, RewriteableAndEraseableAreOneFunction)
{
    EXPECT_EQ(dll.get<void*>("ORBX_IsDiscTypeRewriteable"), dll.get<void*>("ORBX_IsDiscTypeEraseable"));
}

TEST_F(DiscTypeExports, SpeedConversionsUseTheCategoryBase)
{
    EXPECT_DOUBLE_EQ(dll.call<double>("ORBX_KBSSpeedToXSpeed", 2770.0, std::int32_t(18)), 2.0);
    EXPECT_DOUBLE_EQ(dll.call<double>("ORBX_XSpeedToKBSSpeed", 2.0, std::int32_t(18)), 2770.0);
    EXPECT_DOUBLE_EQ(dll.call<double>("ORBX_XSpeedToKBSSpeed", 4.0, std::int32_t(1)), 704.0);
    EXPECT_DOUBLE_EQ(dll.call<double>("ORBX_KBSSpeedToXSpeed", 8992.0, std::int32_t(14)), 2.0);
}

TEST_F(DiscTypeExports, SaneSpeedsAndTheirCorrections)
{
    struct { double x; std::int32_t type; bool sane; double corrected; } cases[] = {
        {60.0, 0, false, 52.0}, {53.0, 0, true, 53.0}, {0.0, 1, true, 0.0}, {-2.0, 14, false, 1.0},
        {100.0, 14, true, 100.0}, {20.0, 17, true, 20.0}, {17.0, 5, false, 16.0}, {-1.0, 5, false, 1.0},
        {500.0, 30, true, 500.0},
    };
    for (auto& c : cases) {
        double corrected = -99.0;
        EXPECT_EQ(dll.call<bool>("ORBX_IsSaneXSpeed", c.x, c.type, &corrected), c.sane) << c.x << " " << c.type;
        EXPECT_DOUBLE_EQ(corrected, c.corrected) << c.x << " " << c.type;
    }
    EXPECT_FALSE(dll.call<bool>("ORBX_IsSaneXSpeed", 60.0, std::int32_t(0), static_cast<double*>(nullptr)));

    double corrected = 0;
    EXPECT_FALSE(dll.call<bool>("ORBX_IsSaneKBSSpeed", 176.0 * 60, std::int32_t(1), &corrected));
    EXPECT_DOUBLE_EQ(corrected, 9152.0);
    EXPECT_TRUE(dll.call<bool>("ORBX_IsSaneKBSSpeed", 1234.5, std::int32_t(40), &corrected));
    EXPECT_DOUBLE_EQ(corrected, 1234.5);
}

TEST_F(DiscTypeExports, EnumerationOfTypeNames)
{
    void* e = dll.call<void*>("ORBX_EnumDiscTypes");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(e, 3), 20);
    EXPECT_EQ(takeNarrow(callSlot<void*>(e, 6, std::int32_t(10))), "CD-ROM");
    void* last = nullptr;
    for (int i = 1; i < 20; ++i) {
        if (last)
            releaseSlot(last);
        last = callSlot<void*>(e, 6, std::int32_t(10));
    }
    EXPECT_EQ(takeNarrow(last), "HDDVD-RW");
    EXPECT_FALSE(callSlot<bool>(e, 4));
    EXPECT_EQ(callSlot<void*>(e, 6, std::int32_t(10)), nullptr);
    EXPECT_EQ(releaseSlot(e), 0);
}

struct MaximumCase {
    std::int32_t type;
    std::int64_t hint;
    std::int64_t largest;
};

TEST_F(DiscTypeExports, CapacitiesOfTheBlankDiscModels)
{
    const MaximumCase cases[] = {
        {14, -1, 62500864}, {14, 30000000, 24438784}, {16, -1, 48878592},
        {6, 1000000, 2295104},  // DVD+R holds its list to no hint
        {1, -1, 360000},    {0, -1, 0},  {3, -1, 0}, {13, -1, 0}, {20, -1, 0},
    };
    for (const MaximumCase& c : cases)
        EXPECT_EQ(dll.call<std::int64_t>("ORBX_GetMaximumDiscCapacity", c.type, c.hint), c.largest)
            << c.type << " " << c.hint;

    void* e = dll.call<void*>("ORBX_EnumDiscCapacities", std::int32_t(1));
    ASSERT_NE(e, nullptr);
    std::vector<std::int64_t> sizes;
    while (void* box = callSlot<void*>(e, 6, std::int32_t(131))) {
        sizes.push_back(callSlot<std::int64_t>(box, 3));
        releaseSlot(box);
    }
    EXPECT_EQ(sizes, (std::vector<std::int64_t>{81000, 94500, 283500, 333000, 360000}));
    EXPECT_EQ(releaseSlot(e), 0);
    EXPECT_EQ(dll.call<void*>("ORBX_EnumDiscCapacities", std::int32_t(0)), nullptr);
}

TEST(DiscTypeExportsWithoutManager, NameFunctionsAnswerNull)
{
    OrbxDll dll;
    ASSERT_TRUE(dll.loaded());
    EXPECT_EQ(dll.call<void*>("ORBX_GetStringFromDiscType", std::int32_t(1)), nullptr);
    EXPECT_EQ(dll.call<void*>("ORBX_GetStringFromDiscTypeCategory", std::int32_t(1)), nullptr);
    EXPECT_EQ(dll.call<void*>("ORBX_EnumDiscTypes"), nullptr);
}

} // namespace
