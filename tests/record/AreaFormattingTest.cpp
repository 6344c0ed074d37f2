// Formatting a random-access area before a write: when it is needed, which offered format is
// taken, and the messages of each outcome.
#include "record/AreaFormatting.h"

#include "WriteTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Entry = writetest::SpyDisc::FormatEntry;

// Runs FormatAreaForImage against a scripted SpyDisc that lists the offers it is given and records
// each format asked of it. Every table row sets the area's state, the mode and the blocks needed,
// then compares the return value, the recorded formats and the message ids a StatusRecorder
// collected. The second test covers a medium that has no formats and one whose format fails.
TEST(AreaFormatting, TheFirstFittingFormatInTheOrderOfTheAreasState)
{
    // The area holds 1000 blocks when formatted.
    struct Row {
        const char* what;
        bool formatted, incomplete;
        // 0 formats only when the area is unfinished, blank or too small, 1 formats even when
        // there is room, and 2 accepts only the continuing entry, the one that begins with 1.
        std::int32_t mode;
        std::int64_t need;
        std::vector<Entry> offers;
        bool result;
        // Empty means the disc was never asked to format.
        std::vector<Entry> formattedWith;
        // A format that runs gives 73 and then 74. -34 means every offer is too small, while -65
        // also covers an empty list and a list where something fits but is not of a kind tried:
        // 3000 blocks for a need of 2000 in mode 2.
        std::vector<std::int32_t> ids;
    } rows[] = {
        {"formatted with room", true, false, 0, 100, {{0, 1, 1000}}, true, {}, {}},
        {"FormatMode 1 formats again", true, false, 1, 100, {{0, 1, 1000}}, true, {{0, 1, 1000}}, {73, 74}},
        {"an unfinished format is continued first", true, true, 0, 100, {{0, 1, 1000}, {1, 1, 1000}}, true,
         {{1, 1, 1000}}, {73, 74}},
        {"too small: the next kind that fits", true, false, 0, 2000, {{0, 1, 1500}, {1, 0, 1800}, {0, 0, 3000}}, true,
         {{0, 0, 3000}}, {73, 74}},
        {"a blank area takes no continuation", false, false, 0, 100, {{1, 1, 1000}, {0, 0, 1000}}, true,
         {{0, 0, 1000}}, {73, 74}},
        {"every entry too small", false, false, 0, 2000, {{0, 1, 1000}, {1, 1, 1500}}, false, {}, {-34}},
        {"large enough but none of the kinds tried", false, false, 0, 100, {{1, 1, 1000}}, false, {}, {-65}},
        {"an empty list", false, false, 0, 100, {}, false, {}, {-65}},
        {"FormatMode 2 takes only a continuation", true, false, 2, 2000, {{0, 1, 3000}}, false, {}, {-65}},
        {"FormatMode 2 with a continuation", true, true, 2, 100, {{0, 1, 1000}, {1, 1, 1000}}, true, {{1, 1, 1000}},
         {73, 74}},
    };
    for (const Row& r : rows) {
        // A new area for each row, so that offers and recorded formats do not carry over.
        writetest::SpyDisc area(2048, 16, 32, 1000);
        area.formatted = r.formatted;
        area.incomplete = r.incomplete;
        for (const Entry& e : r.offers)
            area.offer(e.variant, e.kind, e.blocks);
        writetest::StatusRecorder sd;
        EXPECT_EQ(orbx::FormatAreaForImage(&area, r.need, r.mode, &sd), r.result) << r.what;
        EXPECT_EQ(area.formattedWith, r.formattedWith) << r.what;
        EXPECT_EQ(sd.ids(), r.ids) << r.what;
        // Failures, which have negative ids, carry 1 in context2 and progress messages carry 2.
        for (const writetest::Sent& s : sd.sent)
            EXPECT_EQ(s.context2, s.id < 0 ? 1 : 2) << r.what;
    }
}

TEST(AreaFormatting, AMediumWithoutFormatsOrARefusedFormatFails)
{
    writetest::SpyDisc none(2048, 16, 32, 1000);
    none.hasFormats = false;
    writetest::StatusRecorder sd;
    EXPECT_FALSE(orbx::FormatAreaForImage(&none, 100, 0, &sd));
    // No 73 here: the call fails before any format is begun.
    EXPECT_EQ(sd.ids(), (std::vector<std::int32_t>{-65}));

    writetest::SpyDisc refusing(2048, 16, 32, 1000);
    refusing.formatted = false;
    refusing.formatResult = false;
    refusing.offer(0, 1, 1000);
    writetest::StatusRecorder sd2;
    EXPECT_FALSE(orbx::FormatAreaForImage(&refusing, 100, 0, &sd2));
    // 73 goes out before the disc is asked to format, so a refusal leaves it in the list with -65
    // in place of 74.
    EXPECT_EQ(sd2.ids(), (std::vector<std::int32_t>{73, -65}));
    EXPECT_EQ(ORBX_GetLastError(), -65);
}

} // namespace
