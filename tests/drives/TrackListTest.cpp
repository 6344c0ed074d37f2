// Disc addresses and the track list of the drive classes.
#include <gtest/gtest.h>

#include "drives/MsfAddress.h"
#include "drives/TrackList.h"

namespace {

TEST(MsfAddress, ConversionsTruncateTowardZeroIntoBytes)
{
    struct Case {
        std::int32_t lba;
        Msf msf;
    };
    const Case cases[] = {{0, {0, 2, 0}}, {-150, {0, 0, 0}}, {449850, {100, 0, 0}}, {-151, {0, 0, 0xFF}},
                          {1151850, {0, 0, 0}}};  // 256 minutes wrap to 0
    for (const Case& c : cases) {
        const Msf got = LbaToMsf(c.lba);
        EXPECT_EQ(got, c.msf) << c.lba << " gave " << int(got.m) << ":" << int(got.s) << ":" << int(got.f);
    }
    EXPECT_EQ(MsfToLba(Msf(0, 2, 0)), 0);
    EXPECT_EQ(MsfToBlocks(Msf(0, 2, 0)), 150);
    EXPECT_EQ(FramesToMsf(1000), Msf(0, 13, 25));
}

TEST(TrackEntry, ConstructorsFillTriplesTitleAndControl)
{
    const TrackEntry fromBlocks(3, 1, LbaToMsf(0), 1000, 150);
    EXPECT_EQ(fromBlocks.length, Msf(0, 13, 25));
    EXPECT_EQ(fromBlocks.endMsf, Msf(0, 15, 25));
    EXPECT_EQ(fromBlocks.pregap, Msf(0, 2, 0));
    EXPECT_EQ(fromBlocks.control, 4);
    EXPECT_EQ(fromBlocks.session, 1);
    EXPECT_STREQ(fromBlocks.title, "Track03");
    const TrackEntry audio(std::int16_t(12), 15, Msf(1, 2, 3), Msf(4, 5, 6), Msf(), Msf(), Msf(4, 7, 6));
    EXPECT_EQ(audio.control, 0);
    EXPECT_STREQ(audio.title, "Track12");
    const TrackEntry unset;
    EXPECT_EQ(unset.start, Msf(0, 2, 0));
    EXPECT_STREQ(unset.title, "Track00");
}

TEST(TrackList, DiscModeConsistencyTotalsAndTheSpareEntry)
{
    TrackList list;
    EXPECT_EQ(list.sessionCount, 1);
    // Index -1 and 100 read the spare element 99 of an unfilled list.
    EXPECT_EQ(&list.entry(-1), &list.entries[99]);
    EXPECT_EQ(&list.entry(100), &list.entries[99]);

    list.append(TrackEntry(1, 1, LbaToMsf(0), 1000, 150));
    // The second track starts 150 blocks after the first ends, with a pregap of 150.
    list.append(TrackEntry(2, 15, LbaToMsf(1150), 500, 150));
    EXPECT_TRUE(list.checkConsistency());
    EXPECT_EQ(MsfToBlocks(list.getTotalLengthMsf()), 1000 + 500 + 150);
    list.entries[1].start = LbaToMsf(1151);
    EXPECT_FALSE(list.checkConsistency());

    list.setDiscMode(3);
    EXPECT_EQ(list.entries[0].mode, 2);
    EXPECT_EQ(list.entries[0].control, 4);
    EXPECT_EQ(list.entries[1].mode, 15);
    EXPECT_EQ(list.entries[1].control, 0);

    TrackList copy;
    copy = list;
    EXPECT_EQ(copy.count, 2);
    EXPECT_EQ(copy.discMode, 3);
    list.setTitle(nullptr);
    EXPECT_STREQ(list.title, "");
}

} // namespace
