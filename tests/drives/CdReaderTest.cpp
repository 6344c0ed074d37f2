// The common CD device and the reader class against virtual drives: the CDBs they send, as
// the module logged them, and the data they deliver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drives/ScsiCDRom.h"
#include "drives/TrackList.h"
#include "tests/device/VirtualBus.h"

namespace {

using devtest::FaultKind;
using devtest::FaultSpec;
using devtest::VirtualBus;
using Bytes = std::vector<std::uint8_t>;

// A CD with one audio track of 300 blocks whose bytes count up, so that every block differs.
std::string audioImage()
{
    std::string bytes(300 * 2352, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + i / 2352) & 0xFF);
    return bytes;
}

// The adapter takes transfers as long as the transfer buffer, so that the buffer is the limit.
const char kAudioCd[] =
    "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=1048576\n"
    "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=AUDIO READER\nMedium=CD-ROM\nImage=audio.img\nTracks=1\n"
    "[Adapter0.Target0.Track1]\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n";

class CdReader : public ::testing::Test {
protected:
    void loadAudio()
    {
        image = audioImage();
        bus.folder.write("audio.img", image);
        ASSERT_TRUE(bus.load(kAudioCd));
        ASSERT_TRUE(reader.attach(0, 0, 0)) << reader.getErrorText();
        bus.clearLog();
    }
    // The CDBs logged since the last clear.
    std::vector<Bytes> cdbs()
    {
        std::vector<Bytes> all;
        for (int i = 0; i < bus.logCount(); ++i)
            all.push_back(bus.logEntry(i).cdbBytes());
        return all;
    }

    VirtualBus bus;
    ScsiCDRom reader{&orbx::scsiManager()};
    std::string image;
};

TEST_F(CdReader, SetSpeedSendsTheFactorTimes177InBothFields)
{
    loadAudio();
    struct Case {
        std::uint32_t speed;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {4, {{0xBB, 0, 0x02, 0xC4, 0x02, 0xC4, 0, 0, 0, 0, 0, 0}}},
        {99, {{0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}}},
        {65535, {}},
        {0, {}},
    };
    for (const Case& c : cases) {
        bus.clearLog();
        EXPECT_TRUE(reader.setSpeed(c.speed)) << c.speed;
        EXPECT_EQ(cdbs(), c.sent) << c.speed;
    }
    // A drive that refuses SET CD SPEED is asked for its vendor speed pages 20, 23 and 31.
    FaultSpec refuse;
    refuse.opcode = 0xBB;
    refuse.kind = FaultKind::Refuse;
    ASSERT_TRUE(bus.injectFault(0, 0, refuse));
    bus.clearLog();
    EXPECT_FALSE(reader.setSpeed(8));  // the virtual drive has none of them
    const Bytes modeSense = {0x1A, 0, 0x3F, 0, 0xFF, 0};
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xBB, 0, 0x05, 0x88, 0x05, 0x88, 0, 0, 0, 0, 0, 0}, modeSense, modeSense,
                                          modeSense}));

    // The common device alone: the same command, and 65535 sends nothing there either.
    ScsiCdDevice common(&orbx::scsiManager());
    ASSERT_TRUE(common.attach(0, 0, 0));
    bus.clearLog();
    EXPECT_TRUE(common.setSpeed(65535));
    EXPECT_EQ(bus.logCount(), 0);
    EXPECT_TRUE(common.setSpeed(4));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xBB, 0, 0x02, 0xC4, 0x02, 0xC4, 0, 0, 0, 0, 0, 0}}));
}

TEST_F(CdReader, ReadCddaWithReadCdDeliversTheImagesBlocks)
{
    loadAudio();
    reader.setCddaOpcode(0xBE);
    EXPECT_EQ(reader.readCdda(100, 2, 0), 0) << reader.getErrorText();
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xBE, 0x04, 0, 0, 0, 0x64, 0, 0, 0x02, 0xF0, 0, 0}}));
    EXPECT_EQ(bus.lastEntry().transferred, 4704u);
    EXPECT_EQ(std::memcmp(reader.getTransferBuffer(), image.data() + 100 * 2352, 4704), 0);

    // The count is taken modulo 65,536: 65,537 reads one block.
    bus.clearLog();
    EXPECT_EQ(reader.readCdda(10, 65537, 0), 0);
    EXPECT_EQ(bus.lastEntry().cdb[8], 1);
}

// Every block of a read arrives in the transfer buffer: a count it cannot hold is refused
// before the drive is asked, for CD-DA and for plain blocks alike.
TEST_F(CdReader, ReadsThatDoNotFitTheTransferBufferAreRefusedUnsent)
{
    loadAudio();
    reader.setCddaOpcode(0xBE);
    const std::uint32_t fits = ScsiBaseDevice::kTransferBufferBytes / 2352;
    EXPECT_EQ(reader.readCdda(0, fits, 0), 0) << reader.getErrorText();
    EXPECT_EQ(bus.lastEntry().transferred, fits * 2352);
    bus.clearLog();
    EXPECT_EQ(reader.readCdda(0, fits + 1, 0), 0xFFFF);
    EXPECT_EQ(reader.lastStatus(), 0xFFFF);
    EXPECT_NE(std::string(reader.getErrorText()), "");
    EXPECT_EQ(bus.logCount(), 0);

    const std::uint16_t blocks = ScsiBaseDevice::kTransferBufferBytes / 2048 + 1;
    EXPECT_EQ(reader.readBlocks(0, blocks, 2048), 0xFFFF);
    EXPECT_EQ(reader.readBlocks(0, -1, 2048), 0xFFFF);
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(CdReader, RefusedVendorReadFailsUnlessTheSenseLeavesTheDataUsable)
{
    loadAudio();
    reader.setCddaOpcode(0xD8);
    EXPECT_EQ(reader.readCdda(100, 2, 0), 0xFFFF);
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xD8, 0, 0, 0, 0, 0x64, 0, 0, 0, 0x02, 0, 0}}));
    EXPECT_EQ(bus.lastEntry().senseKey, 5);
    EXPECT_EQ(bus.lastEntry().asc, 0x24) << "a multimedia drive counts vendor opcodes as 16-byte commands";

    struct Case {
        std::uint8_t key, asc;
        bool good;
    };
    const Case cases[] = {{3, 0x11, true}, {1, 0x17, true}, {5, 0x21, true}, {0, 0, true}, {4, 0x08, false}};
    reader.setCddaOpcode(0xBE);
    for (const Case& c : cases) {
        FaultSpec fault;
        fault.opcode = 0xBE;
        fault.key = c.key;
        fault.asc = c.asc;
        ASSERT_TRUE(bus.injectFault(0, 0, fault));
        EXPECT_EQ(reader.readCdda(5, 1, 0) == 0, c.good) << int(c.key) << "/" << std::hex << int(c.asc);
    }
    // A read the drive never answered has no sense at all: nothing was read.
    FaultSpec never;
    never.opcode = 0xBE;
    never.kind = FaultKind::Delay;
    never.delayMs = 3600000;
    ASSERT_TRUE(bus.injectFault(0, 0, never));
    reader.setCommandTimeout(0xBE, 1);
    devtest::shownBoxes().clear();
    EXPECT_EQ(reader.readCdda(5, 1, 0), 0xFFFF) << "a time-out is no read";
    EXPECT_EQ(devtest::shownBoxes().size(), 1u);
    bus.clearFaults();
    // Without a CD-DA command nothing is sent.
    reader.setCddaOpcode(0);
    bus.clearLog();
    EXPECT_EQ(reader.readCdda(5, 1, 0), 0xFFFF);
    EXPECT_EQ(bus.logCount(), 0);
}

TEST_F(CdReader, DetectionTriesTheCommandsInOrderAndNeverReadCd)
{
    loadAudio();
    ASSERT_EQ(reader.getCddaOpcode(), 0);
    EXPECT_EQ(reader.getAudioProblems(), 2);  // INQUIRY without a CD-DA command
    const bool found = reader.detectCddaOpcode(1);
    std::vector<std::uint8_t> tried;
    for (const Bytes& cdb : cdbs())
        if (cdb[0] != 0x15 && cdb[0] != 0x1A && cdb[0] != 0x43)
            tried.push_back(cdb[0]);
    ASSERT_FALSE(tried.empty()) << reader.getErrorText() << " after " << cdbs().size() << " commands, first "
                                << (cdbs().empty() ? -1 : int(cdbs()[0][0]));
    const std::vector<std::uint8_t> order(std::begin(ScsiCDRom::kCddaOpcodeCandidates),
                                          std::end(ScsiCDRom::kCddaOpcodeCandidates));
    EXPECT_EQ(order, (std::vector<std::uint8_t>{0x40, 0x08, 0x28, 0xD4, 0xD8, 0xD4, 0x28}));
    EXPECT_EQ(tried, std::vector<std::uint8_t>(order.begin(), order.begin() + tried.size()));
    EXPECT_EQ(std::count(tried.begin(), tried.end(), 0xBE), 0);
    if (found)
        EXPECT_EQ(reader.getCddaOpcode(), tried.back());
    else
        EXPECT_EQ(tried.size(), 7u);
}

TEST_F(CdReader, TrackListOfTheTableOfContents)
{
    loadAudio();
    std::uint32_t start = 0, length = 0;
    std::uint8_t audio = 0, data = 0;
    ASSERT_TRUE(reader.ScsiCdDevice::getTrackInfo(1, &start, &length, &audio, &data));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 300u);  // to the lead-out that follows the last track
    EXPECT_EQ(audio, 1);
    EXPECT_FALSE(reader.ScsiCdDevice::getTrackInfo(2, &start, &length, &audio, &data));
    EXPECT_EQ(reader.getLastTrack(), 1u);
    EXPECT_EQ(reader.getSessionCount(), 1u);

    TrackList list;
    ASSERT_TRUE(reader.buildTrackList(&list, nullptr));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].mode, 15);
    EXPECT_EQ(list.entries[0].start, Msf(0, 2, 0));
    EXPECT_EQ(MsfToBlocks(list.entries[0].length), 300 - 152);
    EXPECT_EQ(list.discMode, 0);
}

// The session count from the session form of READ TOC, and the plain TOC when that is refused.
TEST(CdDevice, SessionCountFromTheLastSessionsFirstTrack)
{
    VirtualBus bus;
    ASSERT_TRUE(bus.load(devtest::cdRomScenario()));
    ScsiCdDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0));
    struct Case {
        std::uint8_t first, last, firstTrackOfLast;
        std::uint32_t sessions;
    };
    // Byte 3 the last session; its first track 0 means that session is still open.
    const Case cases[] = {{1, 2, 0, 1}, {1, 2, 3, 2}, {5, 0, 0, 5}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        const std::uint8_t reply[12] = {0, 10, c.first, c.last, 0, 0x14, c.firstTrackOfLast, 0};
        ASSERT_TRUE(bus.setReply(0, 0, 0x43, reply, sizeof reply));
        EXPECT_EQ(device.getSessionCount(), c.sessions) << int(c.first) << "," << int(c.last) << ","
                                                        << int(c.firstTrackOfLast);
    }
    bus.clearFaults();
    FaultSpec refuse;
    refuse.opcode = 0x43;
    refuse.kind = FaultKind::Refuse;
    ASSERT_TRUE(bus.injectFault(0, 0, refuse));
    EXPECT_EQ(device.getSessionCount(), 1u) << "the plain TOC has a track";
    refuse.count = 2;
    ASSERT_TRUE(bus.injectFault(0, 0, refuse));
    EXPECT_EQ(device.getSessionCount(), 0u);
}

// A block size the drive refuses with density 0 is sent again with the size's own density.
TEST(CdDevice, BlockSizeFallsBackToTheDensityOfTheSize)
{
    struct Case {
        const char* vendor;
        std::int16_t size;
        std::uint8_t density;
    };
    const Case cases[] = {{"EMUDRV", 2048, 0x01}, {"EMUDRV", 2336, 0xC1}, {"EMUDRV", 2352, 0x04},
                          {"EMUDRV", 2324, 0x82}, {"TOSHIBA", 2048, 0x83}, {"TOSHIBA", 2336, 0x83},
                          {"TOSHIBA", 2352, 0x82}, {"EMUDRV", 512, 0}};
    for (const Case& c : cases) {
        VirtualBus bus;
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=" +
                             std::string(c.vendor) + "\nProduct=VIRTUAL CD\nMedium=CD-ROM\nImage=cd.img\n"));
        ScsiCdDevice device(&orbx::scsiManager());
        ASSERT_TRUE(device.attach(0, 0, 0));
        if (c.density != 0) {  // the virtual drive takes the CD sizes at once
            bus.clearLog();
            EXPECT_TRUE(device.setBlockSize(c.size, 0)) << c.vendor << " " << c.size;
            EXPECT_EQ(bus.logCount(), 1);
        }
        FaultSpec refuse;
        refuse.opcode = 0x15;
        refuse.kind = FaultKind::Refuse;
        ASSERT_TRUE(bus.injectFault(0, 0, refuse));
        bus.clearLog();
        device.setBlockSize(c.size, 0);
        ASSERT_EQ(bus.logCount(), 2) << c.vendor << " " << c.size;
        const Bytes list = bus.logDataOut(1);
        ASSERT_EQ(list.size(), 12u);
        EXPECT_EQ(list[3], 8);
        EXPECT_EQ(list[4], c.density) << c.vendor << " " << c.size;
        EXPECT_EQ((list[10] << 8) | list[11], c.size);
    }
}

TEST(CdDevice, VolumeLabelOfAnIsoImage)
{
    const std::string iso = ORBX_VOLUME_ISO;
    if (iso.empty())
        GTEST_SKIP() << "genisoimage was not found at build time";
    std::string windows = "Z:" + iso;
    for (char& c : windows)
        if (c == '/')
            c = '\\';
    VirtualBus bus;
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
                         "[Adapter0.Target0]\nMedium=CD-ROM\nImage=" + windows + "\n"));
    ScsiCdDevice device(&orbx::scsiManager());
    ASSERT_TRUE(device.attach(0, 0, 0));
    char label[33];
    std::uint8_t cdi = 0;
    ASSERT_TRUE(device.readVolumeLabel(0, &cdi, label, sizeof label)) << device.getErrorText();
    EXPECT_EQ(cdi, 0);
    EXPECT_EQ(std::strlen(label), 31u);  // min(size, 32) - 1
    char shortLabel[10];
    ASSERT_TRUE(device.readVolumeLabel(0, &cdi, shortLabel, sizeof shortLabel));
    EXPECT_EQ(std::string(shortLabel), std::string(label, 9));
    char none[1] = {'x'};
    EXPECT_FALSE(device.readVolumeLabel(0, &cdi, none, 0));
    EXPECT_EQ(none[0], 'x');
    if (const char* out = std::getenv("ORBX_VOLUME_LABEL_OUT"))
        std::ofstream(out, std::ios::binary) << label;
}

} // namespace
