// The ISO 9660 and UDF settings objects as a host reaches them: made by the two exports of
// orbx.dll and called through their raw tables; what they accept and refuse, their names,
// and copies that go their own way.
#include "tests/core/OrbxDll.h"

#include "image/FilesystemFlags.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbx;
using orbxtest::callSlot;
using orbxtest::releaseSlot;

namespace {

// Slots shared by both objects.
constexpr int kQuery = 2, kGetName = 3, kSetName = 4, kClone = 5, kSetValue = 6, kGetValue = 7;

// Loads orbx.dll and talks to it through exports and table slots, as a host would. Objects from
// make, text and keep are released by TearDown, before the manager, also when an assertion ends a
// test early.
class FilesystemSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll_.loaded());
        ASSERT_TRUE(dll_.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager_));
    }
    void TearDown() override
    {
        for (void* o : made_)
            releaseSlot(o);
        if (manager_)
            releaseSlot(manager_);
    }

    void* make(const char* exportName)
    {
        void* out = nullptr;
        // EXPECT and not ASSERT, which cannot stand in a function that returns a value. keep
        // passes a null on without listing it.
        EXPECT_TRUE(dll_.call<bool>(exportName, &out)) << exportName;
        return keep(out);
    }
    void* keep(void* o)
    {
        if (o)
            made_.push_back(o);
        return o;
    }
    // The casts fix the argument types, as a call through a raw table has no declaration to
    // convert them.
    void* text(const char* s) { return keep(callSlot<void*>(manager_, 26, s, std::int32_t(-1))); }
    // GetName's answer as text; "(null)" for no string.
    std::string name(void* settings)
    {
        void* s = callSlot<void*>(settings, kGetName);
        if (!s)
            return "(null)";
        // The text is copied before the string is released, since the pointer may not outlive the
        // string.
        std::string out = callSlot<const char*>(s, 4);
        releaseSlot(s);
        return out;
    }

    orbxtest::OrbxDll dll_;
    void* manager_ = nullptr;
    std::vector<void*> made_;
};

TEST_F(FilesystemSettings, NewObjectsNameTheDefaults)
{
    void* iso = make("ORBX_Project_CreateISO9660Settings");
    void* udf = make("ORBX_Project_CreateUDFSettings");
    ASSERT_TRUE(iso && udf);
    EXPECT_EQ(name(iso), "ISO9660-Level 1");
    // Value 0 stands for level 1, so the stored value is one below the level; UDF stores its
    // revision as hex digits, 0x102 for 1.02.
    EXPECT_EQ(callSlot<std::uint32_t>(iso, kGetValue), 0u);
    EXPECT_EQ(name(udf), "UDF 1.02");
    EXPECT_EQ(callSlot<std::int32_t>(udf, kGetValue), 0x102);
}

TEST_F(FilesystemSettings, EachAnswersOnlyItsOwnNumber)
{
    void* iso = make("ORBX_Project_CreateISO9660Settings");
    void* udf = make("ORBX_Project_CreateUDFSettings");
    struct Row {
        void* object;
        std::int32_t number;
        bool answered;
    } rows[] = {{iso, 0, true}, {iso, 180, true}, {iso, 179, false}, {udf, 0, true}, {udf, 179, true}, {udf, 180, false}};
    for (const Row& r : rows) {
        // A non-null start value, so that a refused query has to write null itself to pass.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(callSlot<bool>(r.object, kQuery, r.number, &out), r.answered) << r.number;
        EXPECT_EQ(out, r.answered ? r.object : nullptr) << r.number;
        // An answered query adds a reference, and made_ covers only the one from creation.
        if (out)
            releaseSlot(out);
    }
}

TEST_F(FilesystemSettings, IsoNamesAreExactAndLevelsStopAtTwo)
{
    void* iso = make("ORBX_Project_CreateISO9660Settings");
    struct Row {
        const char* text;
        bool taken;
        const char* after;
    } names[] = {
        {"Romeo", true, "Romeo"},
        {"iso9660-level 1", false, "Romeo"},  // letter case counts
        {"Joliet", false, "Romeo"},           // not a naming level
        {"ISO9660-Level 2", true, "ISO9660-Level 2"},
        {"ISO9660-Level 1 ", false, "ISO9660-Level 2"},
        {"ISO9660-Level 1", true, "ISO9660-Level 1"},
    };
    // The rows build on one another: after holds the name left by the last accepted row, so a
    // refused one shows that it changed nothing.
    for (const auto& r : names) {
        EXPECT_EQ(callSlot<bool>(iso, kSetName, text(r.text)), r.taken) << r.text;
        EXPECT_EQ(name(iso), r.after) << r.text;
    }
    EXPECT_FALSE(callSlot<bool>(iso, kSetName, static_cast<void*>(nullptr)));

    ASSERT_TRUE(callSlot<bool>(iso, kSetValue, std::uint32_t(2)));
    // 3 is the first value past the end. 0xFFFFFFFF would be -1 in a signed comparison and slip
    // under the limit, so it calls for an unsigned one.
    for (std::uint32_t bad : {3u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(callSlot<bool>(iso, kSetValue, bad)) << bad;
        EXPECT_EQ(callSlot<std::uint32_t>(iso, kGetValue), 2u);
    }
}

TEST_F(FilesystemSettings, UdfTakesTheSixRevisionsOnly)
{
    void* udf = make("ORBX_Project_CreateUDFSettings");
    struct Row {
        std::int32_t revision;
        bool taken;
        const char* name;
    } rows[] = {{0x250, true, "UDF 2.50"}, {0x151, false, "UDF 2.50"}, {0x150, true, "UDF 1.50"},
                {0x260, true, "UDF 2.60"}, {0, false, "UDF 2.60"},     {-1, false, "UDF 2.60"},
                {0x201, true, "UDF 2.01"}, {0x200, true, "UDF 2.00"},  {0x102, true, "UDF 1.02"}};
    // The first row already differs from the default 1.02, and each refused row, such as 0x151,
    // must leave the name of the row before it.
    for (const Row& r : rows) {
        EXPECT_EQ(callSlot<bool>(udf, kSetValue, r.revision), r.taken) << std::hex << r.revision;
        EXPECT_EQ(name(udf), r.name) << std::hex << r.revision;
    }
    EXPECT_TRUE(callSlot<bool>(udf, kSetName, text("UDF 2.01")));
    EXPECT_EQ(callSlot<std::int32_t>(udf, kGetValue), 0x201);
    for (const char* bad : {"udf 1.02", "Joliet", "UDF", "UDF 2.5"}) {
        EXPECT_FALSE(callSlot<bool>(udf, kSetName, text(bad))) << bad;
        EXPECT_EQ(callSlot<std::int32_t>(udf, kGetValue), 0x201) << bad;
    }
}

TEST_F(FilesystemSettings, ClonesGoTheirOwnWay)
{
    void* iso = make("ORBX_Project_CreateISO9660Settings");
    void* udf = make("ORBX_Project_CreateUDFSettings");
    // Both first get a value that is not their default; otherwise a clone that was just a new
    // object would pass.
    ASSERT_TRUE(callSlot<bool>(iso, kSetValue, std::uint32_t(1)));
    ASSERT_TRUE(callSlot<bool>(udf, kSetValue, std::int32_t(0x250)));
    void* isoCopy = keep(callSlot<void*>(iso, kClone));
    void* udfCopy = keep(callSlot<void*>(udf, kClone));
    ASSERT_TRUE(isoCopy && udfCopy);
    EXPECT_NE(isoCopy, iso);
    EXPECT_EQ(name(isoCopy), "ISO9660-Level 2");
    EXPECT_EQ(name(udfCopy), "UDF 2.50");

    // Now the other direction: changing the copies must leave the originals alone.
    ASSERT_TRUE(callSlot<bool>(isoCopy, kSetValue, std::uint32_t(2)));
    ASSERT_TRUE(callSlot<bool>(udfCopy, kSetValue, std::int32_t(0x102)));
    EXPECT_EQ(name(iso), "ISO9660-Level 2");
    EXPECT_EQ(name(udf), "UDF 2.50");
}

TEST(FilesystemFlags, NamesMapToFlagsIgnoringCase)
{
    struct Row {
        const char* name;
        std::uint32_t flag;
    } rows[] = {
        {"Joliet", 0x18},          {"JOLIET", 0x18},          {"romeo", 0x04},
        {"ISO9660-Level 2", 0x02}, {"iso9660-level 1", 0x01}, {"UDF 1.02", 0x80},
        {"udf 1.50", 0x100},       {"UDF 2.00", 0x200},       {"UDF 2.01", 0x400},
        {"UDF 2.50", 0x800},       {"UDF 2.60", 0x1000},      {"ISO9660", fs_flag::None},
        {"UDF", fs_flag::None},    {"UDF 2.6", fs_flag::None}, {"", fs_flag::None},
    };
    // Unlike the settings objects above, this lookup ignores case, but it still wants the whole
    // name: UDF 2.6 and plain ISO9660 give None. Joliet's 0x18 is two bits, 0x10 and 0x08.
    for (const Row& r : rows)
        EXPECT_EQ(filesystemFlagOfName(r.name), r.flag) << r.name;
    // A null name is accepted and has no flag.
    EXPECT_EQ(filesystemFlagOfName(nullptr), fs_flag::None);
}

} // namespace
