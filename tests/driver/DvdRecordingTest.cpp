// The sequential DVD tables' own recording operations against the virtual drives: writer
// capabilities from the write features and the "Caps_*" properties, the free and the ADIP
// capacity, the ADIP identification with its speeds, and where layer 0 of a dual-layer disc
// is made to end.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "device/MmcDiscInfo.h"
#include "device/SpeedFactor.h"
#include "driver/DvdRecordingOps.h"
#include "driver/MediaBCARecord.h"
#include "driver/MediaManufacturerRecord.h"
#include "orbx/WriterCaps.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

constexpr std::uint32_t kDualLayerBlocks = 4173824;

std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

class DvdRecording : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        releaseProperties();
        MmcDriveTest::TearDown();
    }
    void releaseProperties()
    {
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
    }
    ::testing::AssertionResult loadDrive(const std::string& section)
    {
        releaseProperties();
        auto loaded = load({section});
        if (!loaded)
            return loaded;
        BindDriverContext(context(), &kMmcDvdDriver);
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        return ::testing::AssertionSuccess();
    }
    void setProperty(int discType, const char* name, float value)
    {
        media(discType)->properties->SetFloat(name, std::bit_cast<std::uint32_t>(value));
    }
    WriterCaps writerCaps(int discType, std::uint32_t queryFlags = 0)
    {
        WriterCaps caps;
        std::memset(static_cast<void*>(&caps), 0xA5, sizeof caps);  // every field written over  // every field the operation leaves must be cleared
        caps.queryFlags = queryFlags;
        MediaObject* m = media(discType);
        EXPECT_TRUE(m->table->getWriterCaps(m, &caps));
        return caps;
    }
    // The data out of the logged commands with the opcode.
    std::vector<Bytes> sent(int opcode)
    {
        std::vector<Bytes> all;
        const auto entries = log();
        for (int i = 0; i < static_cast<int>(entries.size()); ++i)
            if (entries[i].opcode == opcode) {
                Bytes data(entries[i].dataOutLength);
                bus.dataOut(i, data.data(), static_cast<int>(data.size()));
                all.push_back(data);
            }
        return all;
    }
    std::vector<int> structureFormats()
    {
        std::vector<int> formats;
        for (const Bytes& cdb : cdbsOf(0xAD))
            formats.push_back(cdb[7]);
        return formats;
    }
};

TEST_F(DvdRecording, WriterCapsOfTheDvdMinusTablesFollowFeature2FAndTheProfiles)
{
    struct Case {
        const char* section;
        int discType;
        std::uint8_t write, burnProof, simulate, tao;
    };
    const Case cases[] = {
        // Feature 2Fh with BUF and Test Write.
        {"Medium=DVD-R\n", kDvdMinusR, 1, 1, 1, 1},
        // Without the feature: not written, whatever else the defaults allow.
        {"Medium=DVD-R\nFeatures=0000,0001,0003,0010,001F,0021\n", kDvdMinusR, 0, 0, 0, 1},
        // Dual layer: RDL of feature 2Fh; no track-at-once unless a property says so.
        {"Medium=DVD-R-DL\n", kDvdMinusRDl, 1, 1, 1, 0},
        // Feature 2Fh without a dual-layer bit, but the layer-jump profile listed.
        {"Medium=DVD-R\nProfiles=0011,0016\n", kDvdMinusRDl, 1, 1, 1, 0},
        // Neither.
        {"Medium=DVD-R\nProfiles=0011\n", kDvdMinusRDl, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loadDrive(c.section)) << c.section;
        const WriterCaps caps = writerCaps(c.discType, 0x80);
        SCOPED_TRACE(c.section);
        EXPECT_EQ(caps.write, c.write);
        EXPECT_EQ(caps.burnProof, c.burnProof);
        EXPECT_EQ(caps.simulate, c.simulate);
        EXPECT_EQ(caps.simulateDao, c.simulate);
        EXPECT_EQ(caps.tao, c.tao);
        EXPECT_EQ(caps.taoMs, c.tao);
        EXPECT_EQ(caps.dao, 1);
        EXPECT_EQ(caps.daoMs + caps.sao + caps.realSao + caps.daoRaw + caps.daoRawMs + caps.daoSubChannel +
                      caps.simulateRealSao + caps.quickErase + caps.randomWritable,
                  0);
        EXPECT_EQ(caps.queryFlags, 0x80u) << "the caller's input survives";
        EXPECT_EQ(caps.maxSpeedSetting, 0);
        EXPECT_EQ(caps.maxSpeed, 0.0) << "no measurement without query bit 0";
        EXPECT_EQ(caps.maxSpeedSteps, orbx::FindStandardSpeedRowF(0));
        EXPECT_GT(caps.maxTransferLength, 0u);
    }
}

TEST_F(DvdRecording, CapsPropertiesOverrideInTheirOrder)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-R\n"));
    setProperty(kDvdMinusR, "Caps_WriteDAO", 0);
    setProperty(kDvdMinusR, "Caps_WriteDAOMS", 1);  // after "Caps_WriteDAO": daoMs again
    setProperty(kDvdMinusR, "Caps_WriteTAO", 0);
    setProperty(kDvdMinusR, "Caps_Simulate", 0);
    setProperty(kDvdMinusR, "Caps_SimulateDAO", 1);
    setProperty(kDvdMinusR, "Caps_WriteBurnProof", 0);
    setProperty(kDvdMinusR, "Caps_WriteMaxSpeed", 8.5f);
    WriterCaps caps = writerCaps(kDvdMinusR);
    EXPECT_EQ(caps.dao, 0);
    EXPECT_EQ(caps.daoMs, 1);
    EXPECT_EQ(caps.tao + caps.taoMs, 0);
    EXPECT_EQ(caps.simulate, 0);
    EXPECT_EQ(caps.simulateDao, 1);
    EXPECT_EQ(caps.burnProof, 0);
    EXPECT_EQ(caps.maxSpeedSetting, 8);
    EXPECT_EQ(caps.maxSpeedSettingF, 8.5);
    EXPECT_EQ(caps.maxSpeed, 8.0);
    EXPECT_EQ(caps.speedSteps, orbx::FindStandardSpeedRow(8));
    EXPECT_EQ(caps.settingSpeedSteps, orbx::FindStandardSpeedRowF(8.5));
    EXPECT_EQ(caps.maxSpeedSteps, orbx::FindStandardSpeedRowF(8.0));

    // Without a setting, query bit 0 asks the drive for its fastest speed.
    caps = writerCaps(kDvdPlusR, 1);
    EXPECT_GT(caps.maxSpeed, 0.0);
    EXPECT_EQ(caps.maxSpeedSteps, orbx::FindStandardSpeedRowF(caps.maxSpeed));
}

TEST_F(DvdRecording, WriterCapsOfTheDvdPlusTables)
{
    struct Case {
        const char* section;
        int discType;
        std::uint8_t write;
    };
    const Case cases[] = {
        {"Medium=DVD+R\n", kDvdPlusR, 1},             // Write bit of feature 2Bh
        {"Medium=DVD+R-DL\n", kDvdPlusRDl, 1},        // of feature 3Bh
        {"Medium=DVD+R\nProfiles=001B\n", kDvdPlusRDl, 0},  // no feature 3Bh
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loadDrive(c.section)) << c.section;
        SCOPED_TRACE(c.section);
        WriterCaps caps = writerCaps(c.discType);
        EXPECT_EQ(caps.write, c.write);
        EXPECT_EQ(caps.burnProof, 1) << "without the property";
        for (std::uint8_t on : {caps.dao, caps.sao, caps.realSao, caps.tao, caps.taoMs, caps.daoMs, caps.randomWritable})
            EXPECT_EQ(on, 1);
        EXPECT_EQ(caps.simulate + caps.simulateDao + caps.quickErase + caps.daoRaw + caps.simulateRealSao, 0);
        EXPECT_EQ(caps.readCompatibilityLayer0Size, 0);
    }
    // Test-write properties are not DVD+R's; the layer-0 size is.
    setProperty(kDvdPlusRDl, "Caps_Simulate", 1);
    setProperty(kDvdPlusRDl, "Caps_WriteSAO", 0);
    setProperty(kDvdPlusRDl, "Caps_ReadCompatibilityLayer0Size", 1);
    setProperty(kDvdPlusRDl, "Caps_WriteMaxSpeed", 0);
    setProperty(kDvdPlusRDl, "Caps_Write", 1);
    WriterCaps caps = writerCaps(kDvdPlusRDl, 1);
    EXPECT_EQ(caps.simulate, 0);
    EXPECT_EQ(caps.sao, 1);
    EXPECT_EQ(caps.readCompatibilityLayer0Size, 1);
    EXPECT_EQ(caps.write, 1);
    EXPECT_EQ(caps.maxSpeed, 0.0) << "a setting of 0 that is present wins over the measurement";
}

TEST_F(DvdRecording, FreeCapacityFromTheTrackInformationOrTheLeadOut)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-R\nCapacity=2000000\n"));
    MediaObject* m = media(kDvdMinusR);
    EXPECT_EQ(m->table->getCapacity(m), 2000000);
    std::uint32_t nwa = 1;
    EXPECT_TRUE(m->table->getFirstWriteAddress(m, 0, 0, 1, &nwa));
    EXPECT_EQ(nwa, 0u);

    // Without track information, the lead-out the disc information announces less the last
    // recorded block.
    refuse(0x52);
    const Bytes cap = {0, 0, 0, 8, 0, 0, 8, 0};  // last recorded block 8
    ASSERT_TRUE(answer(0x25, cap));
    std::uint8_t* di = nullptr;
    ASSERT_TRUE(MMCReadDiscInformation(context(), &di, false, true));
    const std::int32_t leadOut = (di[21] * 60 + di[22] - 2) * 75 + di[23] - 8;
    FreeReply(di);
    bus.clearLog();
    EXPECT_EQ(m->table->getCapacity(m), leadOut);
    EXPECT_EQ(cdbsOf(0x52).size(), 2u) << "the last track, then the invisible one";
    EXPECT_FALSE(m->table->getFirstWriteAddress(m, 0, 0, 1, &nwa));

    // A complete disc has none, without a track being asked.
    ASSERT_TRUE(loadDrive("Medium=DVD+R\nStatus=complete\nTracks=1\n[Adapter0.Target0.Track1]\nSize=64\n"));
    bus.clearLog();
    m = media(kDvdPlusR);
    EXPECT_EQ(m->table->getCapacity(m), 0);
    EXPECT_TRUE(cdbsOf(0x52).empty());
}

TEST_F(DvdRecording, AdipCapacityIsTheAnnouncedDataZone)
{
    ASSERT_TRUE(loadDrive("Medium=DVD+R\nCapacity=2295104\n"));  // data zone 196,608 to 2,491,711
    MediaObject* m = media(kDvdPlusR);
    EXPECT_EQ(GetAdipCapacity(m), 2295104);
    EXPECT_EQ(structureFormats(), (std::vector<int>{0x11, 0x11})) << "header, then the whole ADIP";
    refuse(0xAD);
    EXPECT_EQ(GetAdipCapacity(m), 0);
}

TEST_F(DvdRecording, AdipIdentificationWithItsReferenceSpeeds)
{
    ASSERT_TRUE(loadDrive("Medium=DVD+R\nCapacity=2295104\n"));
    MediaObject* m = media(kDvdPlusR);
    MediaManufacturerRecord record;
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);  // every field written over
    ASSERT_TRUE(m->table->readMediaManufacturerInfo(m, &record));
    EXPECT_EQ(record.discType, kDvdPlusR);
    EXPECT_EQ(record.capacity, 2295104) << "the table's free capacity of the blank disc";
    EXPECT_EQ(std::string(record.manufacturerId, 8), "EMUDISC ");
    EXPECT_EQ(std::string(record.manufacturerId + 8, 24), std::string(24, '\0'));
    EXPECT_EQ(std::string(record.mediaTypeId, 3), "R01");
    EXPECT_EQ(record.productRevision, 1);
    ASSERT_EQ(record.speedCount, 2u);
    EXPECT_EQ(record.speeds[0].speedFactor, 1.0);
    EXPECT_EQ(record.speeds[1].speedFactor, 2.0);
    EXPECT_EQ(record.speeds[2].speedFactor, 0.0);

    // An ADIP that announces the 4x and the 8x blocks (ADIP byte n is reply byte n + 4).
    Bytes adip(260);
    adip[1] = 258 - 256;
    adip[0] = 1;
    adip[4] = 0xA1;  // DVD+R book
    adip[22] = 0x03;
    adip[36] = 23, adip[37] = 46;
    adip[68] = 1, adip[70] = 38, adip[71] = 38;  // one 4x entry: the second equals the first
    adip[100] = 2, adip[102] = 54, adip[103] = 70;
    ASSERT_TRUE(answer(0xAD, adip));
    ASSERT_TRUE(m->table->readMediaManufacturerInfo(m, &record));
    ASSERT_EQ(record.speedCount, 5u);
    const double expected[] = {1.0, 2.0, 4.0, 6.0, 8.0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(record.speeds[i].speedFactor, expected[i]) << i;
        EXPECT_EQ(record.speeds[i].value, 0u);
    }
}

TEST_F(DvdRecording, WithoutAdipTheIdentificationComesFromThePhysicalFormat)
{
    ASSERT_TRUE(loadDrive("Medium=DVD+R\n"));
    MediaObject* m = media(kDvdPlusR);
    fail(0xAD, FaultKind::Refuse, 0, 0, 0, 1);  // the ADIP's header
    MediaManufacturerRecord record;
    ASSERT_TRUE(m->table->readMediaManufacturerInfo(m, &record));
    EXPECT_EQ(record.discType, kDvdPlusR);
    EXPECT_EQ(record.speedCount, 0u);
    EXPECT_EQ(structureFormats(), (std::vector<int>{0x11, 0x00, 0x00}));
    const std::string zeros = "00 00 00 00 00 00 00 00 \n";
    bool dumped = false;
    for (const std::string& text : messages.texts)
        dumped = dumped || text == zeros + zeros;
    EXPECT_TRUE(dumped) << "16 bytes of the physical format information as a hex dump";
}

TEST_F(DvdRecording, DvdMinusIdentificationFromThePreRecordedLeadIn)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-R\nStatus=blank\n"));
    MediaObject* m = media(kDvdMinusR);
    MediaManufacturerRecord record;
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);  // every field written over
    ASSERT_TRUE(m->table->readMediaManufacturerInfo(m, &record));
    EXPECT_EQ(record.discType, kDvdMinusR);
    EXPECT_GT(record.capacity, 0);
    EXPECT_EQ(record.capacity, m->table->getCapacity(m));
    // Fields 3 and 4 of the lead-in, six characters each.
    EXPECT_EQ(std::string(record.manufacturerId, 12), "EMUDISC00001");
    EXPECT_EQ(std::string(record.manufacturerId + 12, 20), std::string(20, '\0'));
    EXPECT_EQ(std::string(record.mediaTypeId, 8), std::string(8, '\0'));
    EXPECT_EQ(record.speedCount, 0u);
    EXPECT_EQ(structureFormats().front(), 0x0E);

    // A half whose field number is not in its place is not taken.
    Bytes lead(44);
    lead[1] = 42;
    lead[20] = 3;
    std::memcpy(&lead[21], "ABCDEF", 6);
    lead[28] = 7;
    std::memcpy(&lead[29], "GHIJKL", 6);
    ASSERT_TRUE(answer(0xAD, lead));
    ASSERT_TRUE(m->table->readMediaManufacturerInfo(m, &record));
    EXPECT_EQ(std::string(record.manufacturerId, 7), std::string("ABCDEF\0", 7));

    // Without the lead-in information: the physical format information's.
    ASSERT_TRUE(loadDrive("Medium=DVD-RW\nStatus=blank\n"));
    m = media(kDvdMinusRw);
    fail(0xAD, FaultKind::Refuse, 0, 0, 0, 1);
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);  // every field written over
    ASSERT_TRUE(m->table->readMediaManufacturerInfo(m, &record));
    EXPECT_EQ(record.discType, kDvdMinusRw);
    EXPECT_EQ(std::string(record.manufacturerId, 32), std::string(32, '\0'));
    EXPECT_EQ(structureFormats(), (std::vector<int>{0x0E, 0x00, 0x00}));
}

TEST_F(DvdRecording, DvdBcaIsAskedInTheBdFormOfTheStructure)
{
    // A DVD drive refuses the BD form: false, and nothing of the record is left.
    ASSERT_TRUE(loadDrive("Medium=DVD-R\n"));
    MediaObject* m = media(kDvdMinusR);
    MediaBCARecord record;
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);  // every field written over
    EXPECT_FALSE(m->table->readMediaBcaInfo(m, &record));
    EXPECT_EQ(record.discType, 0);
    EXPECT_EQ(Bytes(record.bca, record.bca + 64), Bytes(64, 0));
    EXPECT_EQ(cdbsOf(0xAD), (std::vector<Bytes>{{0xAD, 0x01, 0, 0, 0, 0, 0, 0x03, 0, 4, 0, 0}}));

    // A drive that answers it: the 64 bytes behind the header, the disc type of the profile.
    ASSERT_TRUE(loadDrive("Medium=BD-R\n"));
    m = media(kDvdMinusR);
    ASSERT_TRUE(m->table->readMediaBcaInfo(m, &record));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(record.bca[i], i + 1) << i;
    EXPECT_EQ(record.discType, kBdR);

    // A reply shorter than header and 64 bytes is not taken.
    Bytes shortReply(40);
    shortReply[1] = 38;
    ASSERT_TRUE(answer(0xAD, shortReply));
    std::memset(static_cast<void*>(&record), 0xA5, sizeof record);  // every field written over
    EXPECT_FALSE(m->table->readMediaBcaInfo(m, &record));
    EXPECT_EQ(record.discType, 0);
    EXPECT_EQ(Bytes(record.bca, record.bca + 64), Bytes(64, 0));
}

TEST(DvdMinusRDlLayerBreak, HalfTheSessionOrTheAskedBreakUnlessLayerZeroIsAhead)
{
    struct Case {
        std::uint64_t session, layerBreak;
        std::uint32_t free, current;
        bool minimum;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1000000, 0, 4173824, 2086912, false, 500000},
        {1000000, 0, 4173824, 2086912, true, 524288},
        {1000000, 300001, 4173824, 2086912, false, 300016},
        {1000000, 300001, 4173824, 2086912, true, 524288},
        {1000000, 0x100000000 + 300001, 4173824, 2086912, false, 300016},  // the low 32 bits
        {1000000, 0, 4000000, 2100000, false, 600000},   // 200,000 in excess, the rest halved
        {1000000, 300001, 4000000, 2100000, false, 600000},  // the excess rules over the asked break
        {1000001, 0, 4173824, 2086912, false, 500000},   // 500,000 is whole ECC blocks already
        {1000034, 0, 4173824, 2086912, false, 500032},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DvdMinusRDlLayerBreak(c.session, c.layerBreak, c.free, c.current, c.minimum), c.expected)
            << c.session << " " << c.layerBreak << " " << c.free << " " << c.current << " " << c.minimum;
}

TEST_F(DvdRecording, DvdMinusRDlLayerBreakIsSentOnceAndNeverFromAFailedRead)
{
    struct Case {
        const char* section;
        bool minimum;
        std::uint32_t sent;
    };
    const Case cases[] = {
        {"Medium=DVD-R-DL\n", false, 500000},
        {"Medium=DVD-R-DL\n", true, 524288},
        {"Medium=DVD-R-DL\nCapacity=4000000\nMiddleAreaStart=2100000\n", false, 600000},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loadDrive(c.section));
        SCOPED_TRACE(c.section);
        MediaObject* m = media(kDvdMinusRDl);
        EXPECT_TRUE(SetDvdMinusRDlLayerBreak(m, 1000000, 0, c.minimum));
        const auto sends = sent(0xBF);
        ASSERT_EQ(sends.size(), 1u);
        ASSERT_EQ(sends[0].size(), 12u);
        EXPECT_EQ(sends[0][0] << 8 | sends[0][1], 10);
        EXPECT_EQ(be32(sends[0].data() + 8), c.sent);
        EXPECT_EQ(cdbsOf(0xBF)[0][7], 0x21);
        // The drive now reports the start set: a second start leaves it alone.
        bus.clearLog();
        EXPECT_FALSE(SetDvdMinusRDlLayerBreak(m, 2000000, 0, c.minimum));
        EXPECT_TRUE(cdbsOf(0xBF).empty());
    }
    // Refused on the first read (its header), then on the second read (the header again).
    for (std::uint32_t skip : {0u, 2u}) {
        ASSERT_TRUE(loadDrive("Medium=DVD-R-DL\n"));
        fail(0xAD, FaultKind::Refuse, 0, 0, 0, 1, skip);
        EXPECT_FALSE(SetDvdMinusRDlLayerBreak(media(kDvdMinusRDl), 1000000, 0, false)) << skip;
        EXPECT_EQ(cdbsOf(0xAD).size(), skip + 1) << "no read after the refused one";
        EXPECT_TRUE(cdbsOf(0xBF).empty()) << "nothing sent after a refused read " << skip;
    }
}

TEST_F(DvdRecording, DvdPlusLayerBoundaryFromTheSessionAndLeftAloneOnceSet)
{
    ASSERT_TRUE(loadDrive("Medium=DVD+R-DL\n"));
    DriverContext* c = context();
    EXPECT_EQ(DvdPlusLayerTarget(c, 3000000, 0, false), 1500000u);
    EXPECT_EQ(DvdPlusLayerTarget(c, 3000000, 1000003, false), 1000016u);
    // No read compatibility address from the drive: the minimum stands in for it.
    EXPECT_EQ(DvdPlusLayerTarget(c, 600000, 0, true), 524288u);
    EXPECT_EQ(DvdPlusLayerTarget(c, 600000, 0, false), 300000u);
    EXPECT_EQ(DvdPlusLayerTarget(c, 3000000, 0, true), 1500000u);

    bus.clearLog();
    EXPECT_TRUE(SetDvdPlusLayerBoundary(c, 1500000));
    auto sends = sent(0xBF);
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(cdbsOf(0xBF)[0][7], 0x20);
    EXPECT_EQ(sends[0][0] << 8 | sends[0][1], 10);
    EXPECT_EQ(be32(sends[0].data() + 8), 1500000u);
    bus.clearLog();
    EXPECT_FALSE(SetDvdPlusLayerBoundary(c, 1000016)) << "Init Status is set now";
    EXPECT_TRUE(cdbsOf(0xBF).empty());

    ASSERT_TRUE(loadDrive("Medium=DVD+R-DL\nLayerBoundarySet=1\n"));
    EXPECT_FALSE(SetDvdPlusLayerBoundary(context(), 1500000));
    EXPECT_TRUE(cdbsOf(0xBF).empty());
    refuse(0xAD);
    EXPECT_FALSE(SetDvdPlusLayerBoundary(context(), 1500000));
    EXPECT_TRUE(cdbsOf(0xBF).empty());
}

} // namespace
