// Models of discs in virtual drives, loaded from the disc and track information that the
// MMC commands read from them.
#include "ModelTestSupport.h"

#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "device/MmcDiscInfo.h"
#include "tests/device/VirtualBus.h"
#include "tests/support/DrivePair.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbx;
using namespace modeltest;

namespace {

// The second start leaves room for what lies between two CD sessions: 10000 + 6750 + 4500 + 150 =
// 21400.
const char kTwoSessions[] =
    "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=TWO SESSIONS\nMedium=CD-R\nImage=cdr.img\n"
    "Status=appendable\nCapacity=359847\nTracks=2\n"
    "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=10000\nWritten=10000\nType=data\n"
    "[Adapter0.Target0.Track2]\nSession=2\nStart=21400\nSize=5000\nWritten=5000\nType=data\n";

// The first byte is widened to unsigned before the shift, since a byte of 0x80 or more shifted by
// 24 does not fit in an int.
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// A virtual drive with the scenario's disc, and the disc information read from it as the
// drive layer reads it: READ DISC INFORMATION, then READ TRACK INFORMATION for every track
// up to the last one of the last session, and READ CAPACITY.
class VirtualDisc {
public:
    explicit VirtualDisc(const char* scenario)
    {
        // A constructor cannot return a failure, so the outcome is kept in two flags which read()
        // checks and reports with the drive's error text.
        loaded_ = bool(bus_.load(scenario));
        if (loaded_)
            attached_ = drive_.attach(0, 0, 0);
        drive_.bind(context_);
        BindDriverContext(&context_, &kMmcWriterDriver);
    }

    // The information object of the disc as the library would make it, with that type and
    // free count: the free blocks of the last track when freeBlocks is -1.
    Ref<ICDInfo> read(std::int32_t discType, std::int64_t freeBlocks = -1)
    {
        EXPECT_TRUE(loaded_ && attached_) << drive_.getErrorText();
        CDInfoRecord record;
        std::uint8_t* disc = nullptr;
        EXPECT_TRUE(MMCReadDiscInformation(&context_, &disc, false, true));
        if (!disc)
            return Ref<ICDInfo>();
        // The reply goes back through FreeReply, so the record gets a copy of its own first.
        record.discInformation = new std::uint8_t[kDiscInformationSize];
        std::memcpy(record.discInformation, disc, kDiscInformationSize);
        FreeReply(disc);
        // Byte 6 of the disc information is the low byte of the last track's number in the last
        // session.
        const std::uint32_t lastTrack = record.discInformation[6];
        record.trackCount = lastTrack;
        record.trackInformation = new std::uint8_t[lastTrack * kTrackInformationSize];
        // Tracks are numbered from 1 but stored from 0, so the reply for track n lands at index n
        // - 1.
        for (std::uint32_t n = 1; n <= lastTrack; ++n)
            EXPECT_TRUE(
                MMCReadTrackInformation(&context_, n, 1, record.trackInformation + (n - 1) * kTrackInformationSize));
        std::uint32_t lastLba = 0;
        EXPECT_TRUE(MMCReadCapacity(&context_, &lastLba));
        record.lastAddress = lastLba;
        // The free blocks are at byte 16 of the last track's reply. With no tracks lastTrack - 1
        // would wrap around, being unsigned, and point far outside the buffer, so that case is
        // sorted out first.
        record.capacity = freeBlocks >= 0 || lastTrack == 0
                              ? std::uint32_t(freeBlocks)
                              : be32(record.trackInformation + (lastTrack - 1) * kTrackInformationSize + 16);
        record.capacity64 = record.capacity;
        record.discTypeIndex = discType;
        return Ref<ICDInfo>::adopt(new CCDInfo_Impl(record));
    }

private:
    // Members are destroyed in reverse order, so the drive goes away while the bus it is attached
    // to still exists.
    devtest::VirtualBus bus_;
    orbxtest::DrivePair drive_;
    DriverContext context_;
    bool loaded_ = false;
    bool attached_ = false;
};

TEST(CDModelFromVirtualDisc, TwoSessionsOfAnAppendableCDR)
{
    VirtualDisc disc(kTwoSessions);
    Ref<ICDInfo> info = disc.read(1);
    ASSERT_TRUE(info);
    // The scenario names two tracks, but the drive also reports the open one.
    ASSERT_EQ(info->GetTrackCount(), 3u);  // the open track of the next session last
    const std::int64_t freeBlocks = info->GetCapacity();
    // The open track starts behind the second session's lead-out, the next lead-in and its pregap.
    EXPECT_EQ(freeBlocks, 359847 - (26400 + 2250 + 4500 + 150));

    ModelRef m = ModelRef::adopt(CreateDiscSessionTrackModel(info.get()));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IsFinalized());
    // The open track counts towards the free space but is no track of the model, so two of the
    // three replies remain.
    EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{0, 150, 10000, 0, 0, 1, 1}, {21400, 150, 5000, 0, 1, 2, 1}}));
    // The last session has no lead-out yet because the disc is still appendable; the first
    // session's 6750 and the second's 4500 fill the space between them.
    EXPECT_EQ(sessionsOf(m.get()), (std::vector<SessionView>{{0, 6750, 0, 1}, {4500, 0, 1, 1}}));
    EXPECT_EQ(m->GetTotalSize(), 26400);
    // The capacity is measured from block 0: 326547 free blocks plus the 26400 up to the end of
    // the last track.
    EXPECT_EQ(m->GetCapacity(), freeBlocks + 26400);
    EXPECT_EQ(m->AppendSession(), 2);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 2);
    // The new track lands at 33300, the same place where the drive put its open track.
    EXPECT_EQ(m->GetTrackStart(2), 26400 + 2250 + 4500 + 150);
}

const char kTwoPlusRSessions[] =
    "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=DVD+R\nMedium=DVD+R\nImage=dvdr.img\n"
    "Status=appendable\nCapacity=2295104\nTracks=2\n"
    "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=1008\nWritten=1008\nType=data\n"
    "[Adapter0.Target0.Track2]\nSession=2\nStart=3056\nSize=1008\nWritten=1008\nType=data\n";

TEST(ModelFromVirtualDisc, TwoSessionsOfAnAppendableDVDPlusR)
{
    VirtualDisc disc(kTwoPlusRSessions);
    Ref<ICDInfo> info = disc.read(6);
    ASSERT_TRUE(info);
    ModelRef m = ModelRef::adopt(CreateDiscSessionTrackModel(info.get()));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IsFinalized());
    // The third track, which the drive keeps open, is missing here as well, and tracks of a DVD+R
    // have no pregap.
    EXPECT_EQ(tracksOf(m.get()), (std::vector<TrackView>{{0, 0, 1008, 0, 0, 1, 1}, {3056, 0, 1008, 0, 1, 2, 1}}));
    // The gap of 2048 blocks is split evenly into lead-out and lead-in: 1008 + 1024 + 1024 = 3056.
    EXPECT_EQ(sessionsOf(m.get()), (std::vector<SessionView>{{0, 1024, 0, 1}, {1024, 0, 1, 1}}));
    EXPECT_EQ(m->GetCapacity(), std::int64_t(info->GetCapacity()) + 4064);
    ASSERT_EQ(m->AppendSession(), 2);
    ASSERT_EQ(m->AppendTrack(1000, 1, -1, -1), 2);
    // The last track ends at 3056 + 1008 = 4064, and the next session starts 2048 blocks behind
    // it, at 6112.
    EXPECT_EQ(m->GetTrackStart(2), 4064 + 2048);
}

const char kFormattedBDRE[] =
    "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=BD-RE\nMedium=BD-RE\nImage=bdre.img\n"
    "Formatted=1\nCapacity=12219392\n";

const char kBlankBDR[] =
    "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=BD-R\nMedium=BD-R\nImage=bdr.img\nCapacity=12219392\n";

TEST(ModelFromVirtualDisc, FormattedBDREAndBlankBDR)
{
    VirtualDisc re(kFormattedBDRE);
    // The free count is given explicitly here, so the one in the track reply is not used.
    Ref<ICDInfo> reInfo = re.read(16, 12219392);
    ASSERT_TRUE(reInfo);
    ModelRef formatted = ModelRef::adopt(CreateDiscSessionTrackModel(reInfo.get()));
    ASSERT_TRUE(formatted);
    // A formatted disc is modelled as full: one track covers all 12219392 blocks, so the model is
    // finalized and has no space for another track.
    EXPECT_TRUE(formatted->IsFinalized());
    EXPECT_EQ(tracksOf(formatted.get()), (std::vector<TrackView>{{0, 0, 12219392, 0, 0, 1, 1}}));
    EXPECT_EQ(formatted->GetUsableCapacity(), 12219392);
    EXPECT_EQ(formatted->GetSpaceForNextTrack(-1), 0);

    VirtualDisc r(kBlankBDR);
    // Without a free count, read() takes it from the reply of the last track, which on this blank
    // disc covers the whole capacity.
    Ref<ICDInfo> rInfo = r.read(14);
    ASSERT_TRUE(rInfo);
    ModelRef fresh = ModelRef::adopt(CreateDiscSessionTrackModel(rInfo.get()));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->IsEmpty());
    EXPECT_EQ(fresh->GetCapacity(), 12219392);
}

} // namespace
