// Which names of a VIDEO_TS folder are DVD-video files, and as which title set, kind and part.
#include "fs/DVDVideoFileName.h"

#include <gtest/gtest.h>

using namespace orbx;

namespace {

struct NameCase {
    const char* name;
    bool accepted;
    DVDVideoFileKind kind;
    std::int32_t titleSet;
    std::int32_t part;  // -7: not written
};

constexpr auto IFO = DVDVideoFileKind::IFO;
constexpr auto VOB = DVDVideoFileKind::VOB;
constexpr auto BUP = DVDVideoFileKind::BUP;

const NameCase kNames[] = {
    {"VIDEO_TS.IFO", true, IFO, 0, -7},
    {"video_ts.ifo", true, IFO, 0, -7},
    {"Video_Ts.Vob", true, VOB, 0, -7},
    {"VIDEO_TS.BUP", true, BUP, 0, -7},
    {"VTS_01_0.IFO", true, IFO, 1, 0},
    {"VTS_01_0.BUP", true, BUP, 1, 0},
    {"VTS_01_0.VOB", true, VOB, 1, 0},
    {"VTS_99_9.VOB", true, VOB, 99, 9},
    {"VTS_1_1.VOB", true, VOB, 1, 1},
    {"VTS_07_3.vob", true, VOB, 7, 3},
    // Only the first three characters of the extension count.
    {"VTS_01_1.VOBX", true, VOB, 1, 1},
    // The prefix, the underscores and the point are matched exactly.
    {"vts_01_0.ifo", false, IFO, -7, -7},
    {"VTS-01_0.IFO", false, IFO, -7, -7},
    {"VTS_01-0.IFO", false, IFO, -7, -7},
    {"VTS_01_0_IFO", false, IFO, -7, -7},
    // Title sets 1 to 99, parts 0 to 9.
    {"VTS_00_0.IFO", false, IFO, -7, -7},
    {"VTS_100_0.IFO", false, IFO, -7, -7},
    {"VTS_01_10.VOB", false, IFO, -7, -7},
    {"VTS_01_.VOB", false, IFO, -7, -7},
    {"VTS_01_1.", false, IFO, -7, -7},
    // Set and part are written before the extension is judged.
    {"VTS_02_4.TXT", false, IFO, 2, 4},
    {"VIDEO_TS.TXT", false, IFO, 0, -7},
    {"VIDEO_TS.IFOX", false, IFO, 0, -7},
    {"VIDEO_TS", false, IFO, -7, -7},
    {"", false, IFO, -7, -7},
    {"AUDIO_TS.IFO", false, IFO, -7, -7},
};

TEST(DVDVideoFileName, ClassifiesByTheFolderRules)
{
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.name);
        DVDVideoFileKind kind = IFO;
        std::int32_t titleSet = -7, part = -7;
        EXPECT_EQ(ClassifyDVDVideoFileName(c.name, &kind, &titleSet, &part), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(kind, c.kind);
        }
        EXPECT_EQ(titleSet, c.titleSet);
        EXPECT_EQ(part, c.part);
    }
}

TEST(DVDVideoFileName, OutPointersMayBeNull)
{
    EXPECT_TRUE(ClassifyDVDVideoFileName("VTS_03_2.VOB", nullptr, nullptr, nullptr));
    EXPECT_TRUE(ClassifyDVDVideoFileName("VIDEO_TS.BUP", nullptr, nullptr, nullptr));
    EXPECT_FALSE(ClassifyDVDVideoFileName(nullptr, nullptr, nullptr, nullptr));
    DVDVideoFileKind kind = IFO;
    EXPECT_TRUE(ClassifyDVDVideoFileName("VTS_03_2.BUP", &kind, nullptr, nullptr));
    EXPECT_EQ(kind, BUP);
}

} // namespace
