// The drive object over the MMC writer driver opened on a virtual CD drive: what the pass-
// through operations send (checked in the module's command log), the sectors it reads and
// the message of a failed read.
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "orbx/ITrack.h"
#include "orbx/MechanismStatus.h"
#include "orbx/DriveInfo.h"
#include "driver/DriverOpen.h"
#include "driver/ReadRequest.h"
#include "orbx/ReaderCaps.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/support/SessionStubs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using devtest::Bytes;
using devtest::FaultKind;

// Builds the drive object by hand: the driver is opened on the virtual target and its context is
// handed to CreateDriveObject. The tests then compare calls on the object with the commands that
// reach the log.
class DriveObjectCommands : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        properties = ORBX_CreateProperties();
        // A drive class the driver knows, as the driver mapping would give it.
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
    }
    void TearDown() override
    {
        // The drive goes first, then the properties it was opened with, and the base with the
        // manager last.
        if (drive)
            drive->Release();
        if (properties)
            properties->Release();
        MmcDriveTest::TearDown();
    }
    void open(const std::string& target)
    {
        targets = 1;
        image = Bytes(300 * 2048);
        // 2048 * 7 is a multiple of 256, so i * 7 alone would make all sectors equal. Adding the
        // sector number lets neighbours differ, and a read from the wrong place shows: sector 20
        // begins with 20, sector 21 with 21.
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<std::uint8_t>(i * 7 + i / 2048);
        bus.folder.write("cd.img", std::string(image.begin(), image.end()));
        ASSERT_TRUE(bus.load(devtest::cdRomScenario(target)));
        DriverContext* context = OpenDriver(&kMmcWriterDriver, 0, 0, manager, properties);
        ASSERT_NE(context, nullptr);
        void* devices = nullptr;
        // The query hands out a counted reference, given back as soon as the drive object has been
        // made.
        ASSERT_TRUE(manager->QueryInterface(orbx::iid::StatusDeviceManager, &devices));
        auto* relay = static_cast<orbx::IStatusDeviceManager*>(devices);
        drive = orbx::CreateDriveObject(manager, relay, &kMmcWriterDriver, context, nullptr, "Host:0, Target:0");
        relay->Release();
        ASSERT_NE(drive, nullptr);
        void* p = nullptr;
        ASSERT_TRUE(drive->QueryInterface(orbx::iid::CDReader_Internal, &p));
        internal = static_cast<orbx::ICDReader_Internal*>(p);
        // Released at once: internal is a borrowed view of the drive and valid only while drive is
        // held.
        internal->Release();
        bus.clearLog();
        messages.clear();
    }

    orbx::IProperties* properties = nullptr;
    orbx::ICDWriter* drive = nullptr;
    orbx::ICDReader_Internal* internal = nullptr;
    Bytes image;
};

TEST_F(DriveObjectCommands, AudioPlaybackCommands)
{
    open("");
    EXPECT_TRUE(drive->PauseAudio());
    EXPECT_TRUE(drive->ResumeAudio());
    const std::vector<Bytes> pauses = cdbsOf(0x4B);
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0][8], 0) << "pause: resume bit clear";
    EXPECT_EQ(pauses[1][8], 1) << "resume bit set";

    orbxtest::TrackStub track;
    // The offset is relative to the track: 1000 + 10 = 1010 = 0x03F2 in bytes 2 to 5, and the
    // length of 75 blocks stands in bytes 7 and 8.
    track.type = 3;
    track.start = 1000;
    drive->PlayAudio(&track, 10, 75);
    const std::vector<Bytes> plays = cdbsOf(0x45);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0], (Bytes{0x45, 0, 0, 0, 0x03, 0xF2, 0, 0, 75, 0}));

    // Their results are not the drive's.
    refuse(0x4E);
    refuse(0x2B);
    refuse(0x35);
    // Both calls return true although the drive refuses the commands, so a host cannot learn of
    // the refusal from the result.
    EXPECT_TRUE(drive->StopAudio());
    EXPECT_TRUE(drive->FlushCache());
}

TEST_F(DriveObjectCommands, TheTrayAndTheMechanismStatus)
{
    open("");
    // The same structure is filled twice, with the door open and then closed, so a status that is
    // not read anew would fail one of the two checks.
    MechanismStatus status{};
    ASSERT_TRUE(drive->OpenTray());
    ASSERT_TRUE(drive->GetMechanismStatus(&status));
    EXPECT_EQ(status.doorOpen, 1);
    ASSERT_TRUE(drive->CloseTray());
    ASSERT_TRUE(drive->GetMechanismStatus(&status));
    EXPECT_EQ(status.doorOpen, 0);
    EXPECT_EQ(cdbsOf(0xBD).size(), 2u);
}

TEST_F(DriveObjectCommands, DvdReadOptionsAreAskedInDvdRatesAndKeptWhenRefused)
{
    open("");
    const ReadOptions four{4, 0};
    drive->SetReadOptions(kDvdRom, &four);
    const std::vector<Bytes> speeds = cdbsOf(0xBB);
    ASSERT_FALSE(speeds.empty());
    // Single DVD speed is 1385 kB/s, so factor 4 gives 5540, or 0x15A4 in bytes 2 and 3. At the CD
    // rate it would be only about 700.
    EXPECT_EQ(speeds[0][2] << 8 | speeds[0][3], 5540);

    // SET CD SPEED and SET STREAMING are both refused, which leaves the drive no command to set
    // the speed with.
    refuse(0xBB);
    refuse(0xB6);
    const ReadOptions eight{8, 2};
    EXPECT_FALSE(drive->SetReadOptions(kDvdRom, &eight));
    // The failed call has still stored its options: 8 and 2 come back, not the 4 and 0 set before.
    ReadOptions got{};
    ASSERT_TRUE(drive->GetReadOptions(kDvdRom, &got));
    EXPECT_EQ(got.speedFactor, 8);
    EXPECT_EQ(got.jitterOverlap, 2);
}

TEST_F(DriveObjectCommands, SectorsComeFromTheImageAndAFailedReadCarriesItsSense)
{
    open("");
    ReadRequest request;
    request.lba = 20;
    request.count = 4;
    request.sectorType = 8;
    request.readCdFlags = 0x10;
    // Exactly the four sectors asked for, 8192 bytes, so got has to equal the whole buffer.
    Bytes out(4 * 2048);
    std::uint32_t got = 0, blockSize = 0;
    ASSERT_TRUE(internal->ReadSectors(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), &request, &got,
                                      &blockSize));
    EXPECT_EQ(got, out.size());
    EXPECT_EQ(blockSize, 2048u);
    // Sectors 20 to 23 are bytes 40960 to 49151 of the image.
    EXPECT_TRUE(out == Bytes(image.begin() + 20 * 2048, image.begin() + 24 * 2048));

    // READ(10) and READ CD both fail with the same sense, so the outcome does not depend on which
    // of them the driver chooses.
    fail(0x28, FaultKind::Sense, 3, 0x11, 0);
    fail(0xBE, FaultKind::Sense, 3, 0x11, 0);
    messages.clear();
    EXPECT_FALSE(internal->ReadSectors(kCdRom, out.data(), static_cast<std::uint32_t>(out.size()), &request, &got,
                                       &blockSize));
    EXPECT_EQ(ORBX_GetLastError(), -73);
    ASSERT_FALSE(messages.pairs.empty());
    EXPECT_EQ(messages.ids.back(), -73);
    EXPECT_EQ(messages.pairs.back(), (std::pair<std::int32_t, std::int32_t>{23, 1}));
    // The properties come with a reference and are released once the text is made; the text is a
    // separate object, released after the comparison.
    orbx::IProperties* p = ORBX_GetLastErrorProperties();
    ASSERT_NE(p, nullptr);
    orbx::IString* text = manager->FormatMessage(-73, p);
    p->Release();
    ASSERT_NE(text, nullptr);
    // The sense codes are printed in hexadecimal without a prefix: the injected 0x11 reads as 11,
    // not 17.
    EXPECT_STREQ(text->GetA(), "ReadCD: Read failed. (KEY: 3 ASC:11 ASCQ:0)");
    text->Release();
}

} // namespace
