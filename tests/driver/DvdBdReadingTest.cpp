// The reading slots of the DVD, BD and HD DVD tables against the virtual drives: the reader
// capabilities, the read speed through SET CD SPEED and SET STREAMING, and the media
// identification from the physical format and the BD disc information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "driver/DvdRecordingOps.h"
#include "driver/MediaBCARecord.h"
#include "driver/MediaInfoOps.h"
#include "driver/MediaManufacturerRecord.h"
#include "driver/RACaps.h"
#include "driver/ReadMediaOps.h"
#include "orbx/ReaderCaps.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using namespace media_tables;

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void put16(Bytes& b, size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(Bytes& b, size_t at, std::uint32_t v)
{
    put16(b, at, v >> 16);
    put16(b, at + 2, v);
}

std::string hex(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text;
}

// A capabilities page of 32 bytes whose maximum read speed (bytes 8-9) is kbps.
std::string page2A(std::uint32_t kbps)
{
    Bytes page(32, 0);
    page[0] = 0x2A;
    page[1] = 30;
    page[2] = 0x3F;
    page[6] = 0x29;  // lock, eject, tray loading
    put16(page, 8, kbps);
    return "Page2A=" + hex(page) + "\n";
}

std::vector<std::int32_t> stepsOf(const std::int32_t* steps)
{
    std::vector<std::int32_t> all;
    for (; steps && *steps; ++steps)
        all.push_back(*steps);
    return all;
}

struct Streaming {
    std::uint8_t flags;
    std::uint32_t start, end, readSize, readTime, writeSize, writeTime;
    bool operator==(const Streaming&) const = default;
};

class DvdBdReading : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        releaseProperties();
        MmcDriveTest::TearDown();
    }
    void releaseProperties()
    {
        for (auto& drive : drives) {
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
            if (drive->context.properties) {
                drive->context.properties->Release();
                drive->context.properties = nullptr;
            }
        }
    }
    // One drive on the DVD writer record, its media objects with properties.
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
    void setFloat(int discType, const char* name, float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        media(discType)->properties->SetFloat(name, bits);
    }
    ReaderCaps readerCaps(int discType, std::uint32_t queryFlags = 0)
    {
        ReaderCaps caps;
        std::memset(&caps, 0xCC, sizeof caps);
        caps.queryFlags = queryFlags;
        MediaObject* m = media(discType);
        EXPECT_TRUE(m->table->getReaderCaps(m, &caps));
        return caps;
    }
    bool setReadSpeed(int discType, std::int32_t factor, bool (*op)(MediaObject*, const ReadOptions*) = nullptr)
    {
        ReadOptions options;
        options.speedFactor = factor;
        MediaObject* m = media(discType);
        return (op ? op : m->table->setReadOptions)(m, &options);
    }
    std::vector<Streaming> streamingSent()
    {
        std::vector<Streaming> all;
        for (int i = 0; i < bus.logCount(); ++i)
            if (bus.logEntry(i).opcode == 0xB6) {
                const Bytes d = bus.logDataOut(i);
                all.push_back({d[0], be32(&d[4]), be32(&d[8]), be32(&d[12]), be32(&d[16]), be32(&d[20]),
                               be32(&d[24])});
            }
        return all;
    }
    std::vector<std::uint8_t> opcodes()
    {
        std::vector<std::uint8_t> all;
        for (const devtest::LogEntry& e : log())
            all.push_back(e.opcode);
        return all;
    }
};

TEST_F(DvdBdReading, DvdReaderCapsFromThePageMaximum)
{
    struct Case {
        std::uint32_t kbps;
        std::int32_t setting;
        std::vector<std::int32_t> steps;
    };
    const Case cases[] = {
        {22160, 16, {1, 2, 4, 6, 8, 10, 12, 16}},
        {27700, 16, {1, 2, 4, 6, 8, 10, 12, 16}},  // 20x is capped at the last list's 16
        {5540, 4, {1, 2, 4}},
        {8310, 6, {1, 2, 4, 6}},
        {1384, 0, {}},  // below 1x: no setting, an empty list rather than none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kbps);
        ASSERT_TRUE(loadDrive("Medium=DVD-ROM\n" + page2A(c.kbps)));
        for (int discType : {kDvdRom, kDvdMinusR, kDvdPlusRDl, kDvdRam}) {
            const ReaderCaps caps = readerCaps(discType);
            EXPECT_EQ(caps.maxSpeedSetting, c.setting) << discType;
            ASSERT_NE(caps.speedSteps, nullptr);
            EXPECT_EQ(stepsOf(caps.speedSteps), c.steps);
            EXPECT_EQ(caps.read, 1);
            EXPECT_DOUBLE_EQ(caps.baseRate, 1385.0);
            // A setting from the page is no measured speed.
            EXPECT_EQ(caps.maxSpeed, 0.0);
            EXPECT_EQ(caps.maxSpeedSettingF, 0.0);
            EXPECT_EQ(caps.canCloseTray, 0);  // no drive says it can close its tray by itself
            EXPECT_EQ(caps.maxTransferLength, 65536u);
            EXPECT_EQ(caps.readAudio | caps.readCDText | caps.readSubChannel | caps.jitterOverlap, 0);
        }
    }
    // The page is read once per drive, however many tables ask.
    EXPECT_EQ(cdbsOf(0x5A).size(), 2u);  // header, then the page
}

TEST_F(DvdBdReading, DvdReadMaxSpeedPropertyWinsOverThePage)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-R\n" + page2A(22160)));
    setFloat(kDvdMinusR, "Caps_ReadMaxSpeed", 8.0f);
    ReaderCaps caps = readerCaps(kDvdMinusR, 0x11);
    EXPECT_EQ(caps.maxSpeedSetting, 8);
    EXPECT_DOUBLE_EQ(caps.maxSpeedSettingF, 8.0);
    EXPECT_DOUBLE_EQ(caps.maxSpeed, 8.0);
    EXPECT_EQ(stepsOf(caps.speedSteps), (std::vector<std::int32_t>{1, 2, 4, 6, 8}));
    EXPECT_EQ(caps.queryFlags, 0x11u);
    // The drive's own tray capabilities, which its properties may give.
    EXPECT_EQ(caps.canCloseTray, 0);
    context()->properties = ORBX_CreateProperties();
    context()->properties->SetFloat("Caps_CloseTray", 0x3F800000);  // 1.0f
    EXPECT_EQ(readerCaps(kDvdMinusR).canCloseTray, 1);

    // 3 lies as near to 2 as to 4: the first list wins.
    setFloat(kDvdMinusR, "Caps_ReadMaxSpeed", 3.5f);
    caps = readerCaps(kDvdMinusR);
    EXPECT_EQ(caps.maxSpeedSetting, 3);
    EXPECT_DOUBLE_EQ(caps.maxSpeed, 3.5);
    EXPECT_EQ(stepsOf(caps.speedSteps), (std::vector<std::int32_t>{1, 2}));

    // Neither property nor page: 0 and an empty list; bit 0 of queryFlags measures the
    // drive's fastest performance instead.
    ASSERT_TRUE(loadDrive("Medium=DVD-R\n"));
    refuse(0x5A);
    caps = readerCaps(kDvdMinusR);
    EXPECT_EQ(caps.maxSpeedSetting, 0);
    ASSERT_NE(caps.speedSteps, nullptr);
    EXPECT_EQ(caps.speedSteps[0], 0);
    EXPECT_EQ(caps.maxSpeed, 0.0);
    EXPECT_TRUE(cdbsOf(0xAC).empty());
    caps = readerCaps(kDvdMinusR, 1);
    EXPECT_FALSE(cdbsOf(0xAC).empty());
    EXPECT_GT(caps.maxSpeed, 0.0);
    EXPECT_EQ(caps.maxSpeedSetting, 0);
}

TEST_F(DvdBdReading, BdAndHdDvdReaderCapsNameTheReadProfileAndTheCategoryRate)
{
    ASSERT_TRUE(loadDrive("Medium=BD-R\n"));
    struct Case {
        int discType;
        std::uint8_t read;  // the drive lists BD-ROM, not HD DVD-ROM
        double rate;
    };
    for (const Case& c : {Case{kBdRom, 1, 4496.0}, Case{kBdR, 1, 4496.0}, Case{kBdRe, 1, 4496.0},
                          Case{kHdDvdRom, 0, 1385.0}, Case{kHdDvdRw, 0, 1385.0}}) {
        SCOPED_TRACE(c.discType);
        const ReaderCaps caps = readerCaps(c.discType, 4);
        EXPECT_EQ(caps.read, c.read);
        EXPECT_DOUBLE_EQ(caps.baseRate, c.rate);
        EXPECT_EQ(caps.speedSteps, nullptr);
        EXPECT_EQ(caps.maxSpeedSetting, 0);
        EXPECT_EQ(caps.maxSpeed, 0.0);
        EXPECT_EQ(caps.canCloseTray, 0);  // only the property tells it here
        EXPECT_EQ(caps.queryFlags, 4u);
        EXPECT_EQ(caps.maxTransferLength, 65536u);
    }
    EXPECT_TRUE(cdbsOf(0x5A).empty()) << "the capabilities page has no BD speeds";

    setFloat(kBdR, "Caps_ReadMaxSpeed", 6.0f);
    setFloat(kBdR, "Caps_TrayOperations", 1.0f);
    ReaderCaps caps = readerCaps(kBdR);
    EXPECT_EQ(caps.maxSpeedSetting, 6);
    EXPECT_DOUBLE_EQ(caps.maxSpeed, 6.0);
    EXPECT_EQ(caps.canCloseTray, 1);

    ASSERT_TRUE(loadDrive("Medium=DVD-ROM\nProfiles=0010,0050\n"));
    EXPECT_EQ(readerCaps(kHdDvdR).read, 1);
    EXPECT_EQ(readerCaps(kBdRom).read, 0);
}

TEST_F(DvdBdReading, ReadSpeedThroughSetCdSpeed)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-ROM\n"));
    struct Case {
        int discType;
        std::int32_t factor;
        std::uint16_t readField;
    };
    const Case cases[] = {
        {kDvdRom, 0, 0xFFFF},   {kDvdRom, 4, 5540}, {kDvdPlusRw, 16, 22160},
        {kBdRe, 2, 8992},       {kHdDvdRom, 1, 1385},
        {kBdRom, 16, 0xFFFF},   // 71,936 kB/s do not fit the field: as fast as the drive can
    };
    for (const Case& c : cases) {
        bus.clearLog();
        ASSERT_TRUE(setReadSpeed(c.discType, c.factor));
        ASSERT_EQ(cdbs().size(), 1u);
        EXPECT_EQ(cdbs()[0], (Bytes{0xBB, 0, static_cast<std::uint8_t>(c.readField >> 8),
                                   static_cast<std::uint8_t>(c.readField), 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}))
            << c.discType << " x" << c.factor;
    }
}

TEST_F(DvdBdReading, ReadSpeedFallsBackToStreamingWithTheNearestPerformance)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-ROM\n" + page2A(16620)));
    refuse(0xBB, 1);
    // Read performances: start 2,770 and end 11,080 kB/s over 0-49,999, then 16,620 flat.
    Bytes performance(8 + 32, 0);
    put32(performance, 0, 36);
    put32(performance, 12, 2770);
    put32(performance, 16, 49999);
    put32(performance, 20, 11080);
    put32(performance, 24, 50000);
    put32(performance, 28, 16620);
    put32(performance, 32, 99999);
    put32(performance, 36, 16620);
    ASSERT_TRUE(answer(0xAC, performance));
    ASSERT_TRUE(setReadSpeed(kDvdRom, 4));
    EXPECT_EQ(opcodes(), (std::vector<std::uint8_t>{0xBB, 0xAC, 0xAC, 0xB6}));
    EXPECT_EQ(cdbsOf(0xAC)[0], (Bytes{0xAC, 0x10, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0}));
    // 2,770 is 2,770 from 5,540, 11,080 is 5,540 from it: the start speed of the first range.
    EXPECT_EQ(streamingSent(), (std::vector<Streaming>{{0x01, 0, 49999, 2770, 1000, 0, 1000}}));

    // The maximum asks for RDD, and takes the fastest: the flat range's start comes first.
    refuse(0xBB, 1);
    bus.clearLog();
    ASSERT_TRUE(setReadSpeed(kDvdRom, 0));
    EXPECT_EQ(streamingSent(), (std::vector<Streaming>{{0x05, 50000, 99999, 16620, 1000, 0, 1000}}));

    // A drive that refuses RDD gets the same descriptor once more without it.
    refuse(0xBB, 1);
    refuse(0xB6, 1);
    bus.clearLog();
    ASSERT_TRUE(setReadSpeed(kDvdRom, 0));
    EXPECT_EQ(streamingSent(), (std::vector<Streaming>{{0x05, 50000, 99999, 16620, 1000, 0, 1000},
                                                       {0x01, 50000, 99999, 16620, 1000, 0, 1000}}));
    EXPECT_EQ(log().back().opcode, 0xB6);
}

TEST_F(DvdBdReading, StreamingWithoutPerformancesSpansTheDiscAtThePageSpeed)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-ROM\n" + page2A(16620)));
    refuse(0xAC);
    // The streaming alternative asks for the performances first.
    ASSERT_TRUE(setReadSpeed(kDvdRom, 4, SetReadOptionsStreaming));
    EXPECT_TRUE(cdbsOf(0xBB).empty());
    ASSERT_EQ(streamingSent().size(), 1u);
    EXPECT_EQ(streamingSent()[0], (Streaming{0x01, 0, streamingSent()[0].end, 16620, 1000, 0, 1000}));
    EXPECT_EQ(cdbsOf(0x25).size(), 1u);

    std::uint32_t last = 0;
    ASSERT_TRUE(MMCReadCapacity(context(), &last));
    EXPECT_EQ(streamingSent()[0].end, last);

    // Without a capacity the range ends at 0, and SET CD SPEED follows with the same speed.
    refuse(0x25);
    bus.clearLog();
    ASSERT_TRUE(setReadSpeed(kDvdRom, 4, SetReadOptionsStreaming));
    EXPECT_EQ(streamingSent(), (std::vector<Streaming>{{0x01, 0, 0, 16620, 1000, 0, 1000}}));
    EXPECT_EQ(cdbsOf(0xBB), (std::vector<Bytes>{{0xBB, 0, 0x40, 0xEC, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}}));

    // Neither performances nor the page: the wanted speed itself, which the drive rounds to
    // one it has.
    bus.clearFaults();
    refuse(0xAC);
    refuse(0x5A);
    bus.clearLog();
    ASSERT_TRUE(setReadSpeed(kDvdRom, 4, SetReadOptionsStreaming));
    ASSERT_EQ(streamingSent().size(), 1u);
    EXPECT_EQ(streamingSent()[0].readSize, 5540u);
    ASSERT_TRUE(setReadSpeed(kDvdRom, 0, SetReadOptionsStreaming));
    EXPECT_EQ(streamingSent().back().readSize, 0x7FFFFFFFu);
    EXPECT_EQ(streamingSent().back().flags, 0x05);

    // Nothing but SET CD SPEED could carry the speed, and it is refused: false.
    refuse(0xB6);
    refuse(0xBB);
    EXPECT_FALSE(setReadSpeed(kDvdRom, 4));
    EXPECT_FALSE(setReadSpeed(kDvdRom, 4, SetReadOptionsStreaming));
}

TEST_F(DvdBdReading, PhysicalFormatIdentifiesADvdRamAndAnHdDvd)
{
    ASSERT_TRUE(loadDrive("Medium=DVD-RAM\nFormatted=1\n"));
    MediaManufacturerRecord record;
    std::memset(&record, 0xCC, sizeof record);
    MediaObject* ram = media(kDvdRam);
    ASSERT_TRUE(ram->table->readMediaManufacturerInfo(ram, &record));
    EXPECT_EQ(record.discType, kDvdRam);
    EXPECT_EQ(record.capacity, 2236704);  // the table's capacity: the formatted track's size
    MediaManufacturerRecord zero{};
    zero.discType = kDvdRam;
    zero.capacity = record.capacity;
    EXPECT_EQ(std::memcmp(&record, &zero, sizeof record), 0) << "the rest of the record stays 0";
    EXPECT_EQ(cdbsOf(0xAD)[0], (Bytes{0xAD, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0}));
    // The module's physical format is 2,048 bytes long: its bytes 21-36 are posted.
    EXPECT_EQ(messages.countOf(59), 1);

    // A structure of exactly 36 bytes posts nothing; the current profile names the disc
    // over the book type.
    Bytes physical(38, 0);
    put16(physical, 0, 36);
    physical[4] = 0x21;  // book type 2: DVD-R
    ASSERT_TRUE(answer(0xAD, physical));
    messages.clear();
    MediaObject* hd = media(kHdDvdRom);
    ASSERT_TRUE(hd->table->readMediaManufacturerInfo(hd, &record));
    EXPECT_EQ(messages.countOf(59), 0);
    EXPECT_EQ(record.capacity, 0);
    EXPECT_EQ(record.discType, kDvdRam);

    // No structure: false, the record cleared.
    std::memset(&record, 0xCC, sizeof record);
    refuse(0xAD);
    EXPECT_FALSE(hd->table->readMediaManufacturerInfo(hd, &record));
    const MediaManufacturerRecord cleared{};
    EXPECT_EQ(std::memcmp(&record, &cleared, sizeof record), 0);
}

// A BD disc-information reply of `length` bytes with one unit of the disc type `kind`
// ("BDO", "BDR", "BDW") and a manufacturer and media type in the unit's bytes 100-108.
Bytes bdDiscInformation(std::size_t length, const char* kind)
{
    Bytes reply(4100, 0);
    reply[4] = 'D';
    reply[5] = 'I';
    std::memcpy(&reply[12], kind, 3);
    std::memcpy(&reply[104], "EMUDISX", 7);
    std::memcpy(&reply[110], "R01Y", 4);
    reply.resize(length);
    put16(reply, 0, static_cast<std::uint32_t>(length - 2));
    return reply;
}

TEST_F(DvdBdReading, BdManufacturerFromTheDiscInformationUnit)
{
    ASSERT_TRUE(loadDrive("Medium=BD-R\n"));
    struct Case {
        std::size_t length;
        const char* kind;
        const char* manufacturer;
        const char* mediaType;
        std::size_t structureReads;  // the 4100-byte read, then the two of the shorter one
    };
    const Case cases[] = {
        {4100, "BDR", "EMUDIS", "R01", 1},
        {4100, "BDW", "EMUDIS", "R01", 1},
        {4100, "BDO", "", "", 1},   // a pressed disc's unit carries no manufacturer
        {116, "BDR", "EMUDIS", "R01", 3},
        {112, "BDR", "", "", 3},    // too short to hold the media type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.length));
        ASSERT_TRUE(answer(0xAD, bdDiscInformation(c.length, c.kind)));
        bus.clearLog();
        MediaManufacturerRecord record;
        std::memset(&record, 0xCC, sizeof record);
        MediaObject* m = media(kBdR);
        ASSERT_TRUE(m->table->readMediaManufacturerInfo(m, &record));
        EXPECT_EQ(record.discType, kBdR);  // from the current profile
        EXPECT_EQ(record.capacity, 12219392) << "the table's free capacity of the blank disc";
        EXPECT_EQ(std::string(record.manufacturerId, 32).c_str(), std::string(c.manufacturer));
        EXPECT_EQ(std::string(record.mediaTypeId, 8).c_str(), std::string(c.mediaType));
        EXPECT_EQ(record.productRevision | record.speedCount, 0u);
        const std::vector<Bytes> reads = cdbsOf(0xAD);
        ASSERT_EQ(reads.size(), c.structureReads);
        EXPECT_EQ(reads[0], (Bytes{0xAD, 1, 0, 0, 0, 0, 0, 0, 0x10, 0x04, 0, 0}));
        if (c.structureReads == 3) {
            EXPECT_EQ(reads[2], (Bytes{0xAD, 1, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(c.length), 0, 0}));
        }
    }

    // The module's own disc information is 116 bytes: read the second way.
    bus.setReply(0, 0, 0xAD, nullptr, -1);
    MediaManufacturerRecord record;
    ASSERT_TRUE(media(kBdRom)->table->readMediaManufacturerInfo(media(kBdRom), &record));
    EXPECT_EQ(record.discType, kBdR);

    refuse(0xAD);
    std::memset(&record, 0xCC, sizeof record);
    EXPECT_FALSE(media(kBdR)->table->readMediaManufacturerInfo(media(kBdR), &record));
    const MediaManufacturerRecord cleared{};
    EXPECT_EQ(std::memcmp(&record, &cleared, sizeof record), 0);
}

// GET CONFIGURATION of a BD-ROM drive whose disc is current, with a BD Read descriptor of
// the version and BCA bit given.
Bytes bdConfiguration(int version, bool bca)
{
    Bytes reply(8 + 8 + 32, 0);
    put32(reply, 0, static_cast<std::uint32_t>(reply.size() - 4));
    put16(reply, 6, 0x40);
    reply[10] = 0x03;  // profile list: persistent, current
    reply[11] = 4;
    put16(reply, 12, 0x40);
    reply[14] = 1;
    put16(reply, 16, 0x40);
    reply[18] = static_cast<std::uint8_t>(version << 2 | 0x01);
    reply[19] = 28;
    reply[20] = bca ? 0x01 : 0x00;
    return reply;
}

TEST_F(DvdBdReading, BdBcaNeedsABdReadFeatureThatReadsIt)
{
    ASSERT_TRUE(loadDrive("Medium=BD-ROM\n"));
    Bytes info = bdDiscInformation(116, "BDO");
    for (std::size_t i = 4; i < 64; ++i)
        info[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(answer(0xAD, info));
    // The module reports BD Read at version 0, without the BCA bit.
    MediaBCARecord record;
    record.discType = 77;
    record.bca[0] = 0xCC;
    MediaObject* m = media(kBdRom);
    EXPECT_FALSE(m->table->readMediaBcaInfo(m, &record));
    EXPECT_EQ(record.discType, 0);
    EXPECT_EQ(record.bca[0], 0);
    EXPECT_TRUE(cdbsOf(0xAD).empty());

    struct Case {
        int version;
        bool bca, read;
    };
    for (const Case& c : {Case{1, false, false}, Case{0, true, false}, Case{1, true, true}}) {
        SCOPED_TRACE(c.version * 10 + c.bca);
        ASSERT_TRUE(loadDrive("Medium=BD-ROM\n"));
        ASSERT_TRUE(answer(0x46, bdConfiguration(c.version, c.bca)));
        ASSERT_TRUE(answer(0xAD, info));
        MediaBCARecord bca;
        bca.discType = 77;
        std::fill(std::begin(bca.bca), std::end(bca.bca), 0xCC);
        EXPECT_EQ(media(kBdR)->table->readMediaBcaInfo(media(kBdR), &bca), c.read);
        if (!c.read) {
            EXPECT_TRUE(cdbsOf(0xAD).empty());
            continue;
        }
        EXPECT_EQ(cdbsOf(0xAD), (std::vector<Bytes>{{0xAD, 1, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0}}));
        EXPECT_EQ(bca.discType, kBdRom);
        EXPECT_EQ(Bytes(bca.bca, bca.bca + 60), Bytes(info.begin() + 4, info.begin() + 64));
        EXPECT_EQ(Bytes(bca.bca + 60, bca.bca + 64), Bytes(4, 0));
    }
}

TEST(DvdBdReadingTables, EveryDvdBdAndHdDvdTableReadsWithItsOwnSlots)
{
    struct Case {
        const MediaOpTable* table;
        bool (*readerCaps)(MediaObject*, ReaderCaps*);
        bool (*manufacturer)(MediaObject*, MediaManufacturerRecord*);
        bool (*bca)(MediaObject*, MediaBCARecord*);
    };
    const auto none = DvdReadOps.readMediaManufacturerInfo;  // answers false
    const Case cases[] = {
        {&DvdReadOps, GetReaderCapsDVD, none, ReadMediaBCAInfoDVD},
        {&DvdRamOps, GetReaderCapsDVD, ReadMediaManufacturerInfoPhysical, ReadMediaBCAInfoDVD},
        {&DvdMinusRDlOps, GetReaderCapsDVD, ReadPreRecordedManufacturerInfo, ReadMediaBCAInfoDVD},
        {&DvdPlusRwOps, GetReaderCapsDVD, ReadAdipManufacturerInfo, ReadMediaBCAInfoDVD},
        {&DvdMinusRwRoOps, GetReaderCapsDVD, ReadPreRecordedManufacturerInfo, ReadMediaBCAInfoDVD},
        {&BdReadOps, GetReaderCapsBD, ReadMediaManufacturerInfoBD, ReadMediaBCAInfoBD},
        {&BdROps, GetReaderCapsBD, ReadMediaManufacturerInfoBD, ReadMediaBCAInfoBD},
        {&BdReOps, GetReaderCapsBD, ReadMediaManufacturerInfoBD, ReadMediaBCAInfoBD},
        {&HdDvdReadOps, GetReaderCapsHdDvd, ReadMediaManufacturerInfoPhysical, NoMediaBCAInfo},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table->getReaderCaps, c.readerCaps);
        EXPECT_EQ(c.table->setReadOptions, SetReadOptionsDVD);
        EXPECT_EQ(c.table->readMediaManufacturerInfo, c.manufacturer);
        EXPECT_EQ(c.table->readMediaBcaInfo, c.bca);
    }
    EXPECT_FALSE(none(nullptr, nullptr));
    EXPECT_EQ(BdReadOps.getCapacity(nullptr), 0);

    RACaps caps{1, 1, 1, 1, 1};
    ASSERT_TRUE(ReadOnlyGenericOps.getRaCaps(nullptr, &caps));
    EXPECT_EQ(caps.read | caps.write | caps.verify | caps.writeAndVerify | caps.flushAfterWriteBeforeRead, 0);
}

} // namespace
