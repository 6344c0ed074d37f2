// The CD model of a two-session CD-R in a virtual drive, loaded from the disc and track
// information that the MMC commands read from it.
#include "ModelTestSupport.h"

#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "device/MmcDiscInfo.h"
#include "drives/ScsiCDRom.h"
#include "tests/device/VirtualBus.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbx;
using namespace modeltest;

namespace {

// Takes a disc from a text scenario to a finished model: the virtual bus plays the drive, MMC
// reads fill a CDInfoRecord, CCDInfo_Impl wraps the record, and CreateDiscSessionTrackModel builds
// sessions and tracks from it. The bus must be loaded before the drive attaches, and the context
// bound before the reads. The second track's start of 21400 is 10000 written blocks plus 6750
// lead-out, 4500 lead-in and 150 pregap.
const char kTwoSessions[] =
    "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=TWO SESSIONS\nMedium=CD-R\nImage=cdr.img\n"
    "Status=appendable\nCapacity=359847\nTracks=2\n"
    "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=10000\nWritten=10000\nType=data\n"
    "[Adapter0.Target0.Track2]\nSession=2\nStart=21400\nSize=5000\nWritten=5000\nType=data\n";

// Big-endian, as MMC replies are. The first byte is widened before the shift because a value from
// 0x80 up would not fit a signed int.
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST(CDModelFromVirtualDisc, TwoSessionsOfAnAppendableCDR)
{
    devtest::VirtualBus bus;
    ASSERT_TRUE(bus.load(kTwoSessions));
    ScsiCDRom drive{&orbx::scsiManager()};
    ASSERT_TRUE(drive.attach(0, 0, 0)) << drive.getErrorText();
    DriverContext context;
    context.recorder = &drive;
    context.reader = &drive;
    BindDriverContext(&context, &kMmcWriterDriver);

    CDInfoRecord record;
    std::uint8_t* disc = nullptr;
    ASSERT_TRUE(MMCReadDiscInformation(&context, &disc, false, true));
    // The record gets its own copy, since the reply buffer is given back by FreeReply.
    record.discInformation = new std::uint8_t[kDiscInformationSize];
    std::memcpy(record.discInformation, disc, kDiscInformationSize);
    FreeReply(disc);
    // Every track of the disc, the open one of the next session last.
    const std::uint32_t lastTrack = record.discInformation[6];
    // The scenario lists two tracks; the third is the open one. The array size and the offset of
    // the last reply below both depend on this count.
    ASSERT_EQ(lastTrack, 3u);
    record.trackCount = lastTrack;
    record.trackInformation = new std::uint8_t[lastTrack * kTrackInformationSize];
    // MMC counts tracks from 1, while the replies are packed from offset 0, so track n lies at (n
    // - 1) times the reply size.
    for (std::uint32_t n = 1; n <= lastTrack; ++n)
        ASSERT_TRUE(MMCReadTrackInformation(&context, n, 1, record.trackInformation + (n - 1) * kTrackInformationSize));
    // The free blocks of the open track.
    record.capacity = be32(record.trackInformation + (lastTrack - 1) * kTrackInformationSize + 16);
    record.discTypeIndex = 1;
    const std::int64_t freeBlocks = record.capacity;
    // 26400 is the second track's end, 21400 + 5000, and 6750 is 2250 + 4500, which leaves 326697.
    EXPECT_EQ(freeBlocks, 359847 - (26400 + 6750));  // behind the second session's lead-out and lead-in
    Ref<ICDInfo> info = Ref<ICDInfo>::adopt(new CCDInfo_Impl(record));

    ModelRef m = ModelRef::adopt(CreateDiscSessionTrackModel(info.get()));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IsFinalized());
    // The open third track is read but does not become a track of the model.
    EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{0, 150, 10000, 0, 0, 1, 1}, {21400, 150, 5000, 0, 1, 2, 1}}));
    // The last session's lead-out stays 0 as long as no session follows it.
    EXPECT_EQ(sessionsOf(m.get()), (std::vector<SessionView>{{0, 6750, 0, 1}, {4500, 0, 1, 1}}));
    EXPECT_EQ(m->GetTotalSize(), 26400);
    EXPECT_EQ(m->GetCapacity(), freeBlocks + 26400);
    EXPECT_EQ(m->AppendSession(), 2);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 2);
    // Appending gives the second session a lead-out of 2250, not the 6750 of a first session, so
    // the new track starts at 33300. Both append calls return indexes counted from 0.
    EXPECT_EQ(m->GetTrackStart(2), 26400 + 2250 + 4500 + 150);
}

} // namespace
