// Speeds: the units and standard steps, GET PERFORMANCE with its two reads, the choice of a
// write performance, and SET STREAMING / SET CD SPEED as MMCSetSpeed sends them to a virtual
// drive.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "device/CCDInfo_Impl.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcSpeeds.h"
#include "device/SpeedFactor.h"
#include "driver/TrackState.h"
#include "orbx/WriteOptions.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void put32(Bytes& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A GET PERFORMANCE reply: the header and 16-byte descriptors of four 32-bit fields each, the
// first byte of each descriptor given apart.
Bytes performanceReply(const std::vector<std::array<std::uint32_t, 5>>& descriptors)
{
    Bytes b(8 + 16 * descriptors.size(), 0);
    put32(b, 0, static_cast<std::uint32_t>(b.size() - 4));
    for (size_t i = 0; i < descriptors.size(); ++i) {
        const size_t at = 8 + 16 * i;
        for (int f = 1; f < 4; ++f)
            put32(b, at + 4 * f, descriptors[i][f + 1]);
        put32(b, at, descriptors[i][1]);
        b[at] = static_cast<std::uint8_t>(descriptors[i][0]);
    }
    return b;
}

struct Streaming {
    std::uint8_t flags;
    std::uint32_t start, end, readSize, readTime, writeSize, writeTime;
    bool operator==(const Streaming&) const = default;
};
Streaming streamingOf(const Bytes& d)
{
    return {d[0], be32(&d[4]), be32(&d[8]), be32(&d[12]), be32(&d[16]), be32(&d[20]), be32(&d[24])};
}

TEST(SpeedUnits, RatesAndConversions)
{
    const std::pair<int, double> rates[] = {{0, 176},   {1, 176},   {3, 1385}, {4, 1385}, {13, 4496},
                                            {14, 4496}, {17, 1385}, {19, 1385}, {-1, 176}, {25, 176}};
    for (const auto& [type, rate] : rates)
        EXPECT_DOUBLE_EQ(orbx::KBpsPerSpeedFactor(type), rate) << type;
    EXPECT_DOUBLE_EQ(orbx::KBpsToSpeedFactor(7040, 1), 40.0);
    EXPECT_DOUBLE_EQ(orbx::KBpsToSpeedFactor(5540, 5), 4.0);
    EXPECT_EQ(orbx::SpeedFactorToKBps(2.5, 5), 3462);
    EXPECT_EQ(orbx::SpeedFactorToKBps(1.5, 14), 6744);
    EXPECT_EQ(orbx::SpeedFactorToKBps(0.999, 1), 175);  // truncated
}

TEST(SpeedUnits, SnapToStandardWriteSpeed)
{
    struct Case {
        int type;
        double kbps, snapped;
    };
    const Case cases[] = {
        {1, 7056, 7040},   // 40.09x
        {1, 7100, 0},      // 40.34x
        {3, 7100, 7100},   // DVD-ROM: as given
        {2, 422, 422},     // 2.4x CD-RW: 2.398x
        {2, 9856, 9856},   // 56x, the last CD step
        {2, 10208, 0},     // 58x: no such step
        {4, 4155, 4155},   // 3x DVD-RAM
        {5, 4155, 0},      // 3x is no DVD-R step
        {5, 3330, 3324},   // 2.4x DVD-R, whose binary factor lies below 2.4
        {10, 33240, 33240},  // 24x DVD-RW (RO)
        {10, 36010, 0},    // 26x
        {11, 5540, 5540},  // DVD-R DL and BD come back unchanged
        {14, 35968, 35968},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(orbx::SnapToStandardWriteSpeed(c.type, c.kbps), c.snapped) << c.type << " " << c.kbps;
}

std::vector<int> row(const std::int32_t* r)
{
    std::vector<int> v;
    for (; *r; ++r)
        v.push_back(*r);
    return v;
}

TEST(SpeedUnits, StandardSpeedRows)
{
    EXPECT_EQ(row(orbx::FindStandardSpeedRow(5)), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(row(orbx::FindStandardSpeedRow(6)), (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(row(orbx::FindStandardSpeedRow(1)), (std::vector<int>{1}));
    EXPECT_TRUE(row(orbx::FindStandardSpeedRow(0)).empty());
    EXPECT_TRUE(row(orbx::FindStandardSpeedRow(-4)).empty());
    const std::vector<int> top = row(orbx::FindStandardSpeedRow(100));
    ASSERT_EQ(top.size(), 40u);
    EXPECT_EQ(top.back(), 78);
    EXPECT_EQ(orbx::FindStandardSpeedRow(100), orbx::StandardSpeedRow(40));
    EXPECT_EQ(orbx::FindStandardSpeedRow(78), orbx::StandardSpeedRow(40));
    EXPECT_EQ(orbx::FindStandardSpeedRow(77), orbx::StandardSpeedRow(39));
    // The floating-point rows hold the same values.
    EXPECT_EQ(orbx::FindStandardSpeedRowF(5.9), orbx::StandardSpeedRowF(3));
    EXPECT_EQ(orbx::FindStandardSpeedRowF(6.0), orbx::StandardSpeedRowF(4));
    EXPECT_EQ(orbx::FindStandardSpeedRowF(0.5), orbx::StandardSpeedRowF(0));
    EXPECT_DOUBLE_EQ(orbx::StandardSpeedRowF(40)[39], 78.0);
    EXPECT_DOUBLE_EQ(orbx::StandardSpeedRowF(40)[40], 0.0);
}

TEST(SpeedUnits, NearestSpeedList)
{
    const std::int32_t a[] = {1, 0}, b[] = {1, 2, 0}, c[] = {1, 2, 4, 0}, d[] = {1, 2, 4, 6, 8, 0}, empty[] = {0},
                       after[] = {1, 2, 4, 6, 8, 10, 12, 16, 0};
    const std::int32_t* lists[] = {a, b, c, d, empty, after, nullptr};
    const std::pair<int, const std::int32_t*> cases[] = {{4, c}, {5, c}, {7, d}, {3, b}, {100, d},
                                                         {16, d}, {1, a}, {0, nullptr}, {-2, nullptr}};
    for (const auto& [wanted, list] : cases)
        EXPECT_EQ(orbx::FindNearestSpeedList(lists, wanted), list) << wanted;
    const std::int32_t* none[] = {empty, a, nullptr};
    EXPECT_EQ(orbx::FindNearestSpeedList(none, 1), nullptr);
}

class MmcSpeeds : public devtest::MmcDriveTest {
protected:
    std::vector<Bytes> streamingSent(int target = 0)
    {
        std::vector<Bytes> all;
        for (int i = 0; i < bus.logCount(0, target); ++i)
            if (bus.logEntry(i, 0, target).opcode == 0xB6)
                all.push_back(bus.logDataOut(i, 0, target));
        return all;
    }
};

WriteOptions speedOptions(std::int32_t factor, std::int32_t kbs)
{
    WriteOptions o{};
    o.speedFactor = factor;
    o.speedKBs = kbs;
    return o;
}

TEST_F(MmcSpeeds, StreamingWithoutASpeedThenSetCdSpeed)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    const WriteOptions none = speedOptions(0, 0);
    ASSERT_TRUE(MMCSetSpeed(media(1), &none, 1000, kSpeedModeStreaming));
    ASSERT_EQ(cdbs().size(), 2u);
    EXPECT_EQ(cdbs()[0][0], 0x25);
    EXPECT_EQ(cdbs()[1], (Bytes{0xB6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 28, 0}));
    ASSERT_EQ(streamingSent().size(), 1u);
    EXPECT_EQ(streamingOf(streamingSent()[0]), (Streaming{0x04, 0, 1000, 0, 1000, 0, 1000}));

    refuse(0xB6);
    bus.clearLog();
    ASSERT_TRUE(MMCSetSpeed(media(1), &none, 1000, kSpeedModeStreaming));
    EXPECT_EQ(cdbsOf(0xBB), (std::vector<Bytes>{{0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}}));
    EXPECT_EQ(log().back().opcode, 0xBB);

    // SET CD SPEED first in mode 1, SET STREAMING when it is refused.
    bus.clearFaults();
    refuse(0xBB);
    bus.clearLog();
    ASSERT_TRUE(MMCSetSpeed(media(1), &none, 1000, kSpeedModeCdSpeed));
    ASSERT_EQ(cdbs().size(), 3u);
    EXPECT_EQ(cdbs()[1][0], 0xBB);
    EXPECT_EQ(cdbs()[2][0], 0xB6);
    // Refused both ways: false.
    refuse(0xB6);
    EXPECT_FALSE(MMCSetSpeed(media(1), &none, 1000, kSpeedModeStreaming));
}

TEST_F(MmcSpeeds, SpeedOfTheOptionsByMode)
{
    // The CD page 0x2A offers 8467, 7056, 5645 and 2822 kB/s.
    ASSERT_TRUE(load({"Medium=CD-R\n", "Medium=DVD-R\n"}));
    struct Case {
        int target, discType, mode;
        WriteOptions options;
        std::vector<Bytes> cdSpeed;  // SET CD SPEED requests
        bool streaming;
    };
    const Case cases[] = {
        // Mode 0 with a factor: the rate of the disc type's category.
        {1, 5, kSpeedModeStreaming, speedOptions(16, 0), {}, true},
        // Mode 1: SET CD SPEED with the asked rate; kB/s win over the factor.
        {0, 1, kSpeedModeCdSpeed, speedOptions(4, 7040), {{0xBB, 0, 0xFF, 0xFF, 0x1B, 0x80, 0, 0, 0, 0, 0, 0}}, false},
        // Mode 3: the page's write speed nearest the asked one.
        {0, 1, kSpeedModeCapabilities, speedOptions(40, 0), {{0xBB, 0, 0xFF, 0xFF, 0x1B, 0x90, 0, 0, 0, 0, 0, 0}}, false},
        {0, 1, kSpeedModeCapabilities, speedOptions(1, 0), {{0xBB, 0, 0xFF, 0xFF, 0x0B, 0x06, 0, 0, 0, 0, 0, 0}}, false},
        // Mode 3 without a speed does not read the page.
        {0, 1, kSpeedModeCapabilities, speedOptions(0, 0), {{0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bus.clearLog(0, c.target);
        ASSERT_TRUE(MMCSetSpeed(media(c.discType, c.target), &c.options, 0, c.mode));
        EXPECT_EQ(cdbsOf(0xBB, c.target), c.cdSpeed);
        EXPECT_EQ(streamingSent(c.target).size(), c.streaming ? 1u : 0u);
        if (c.mode == kSpeedModeCapabilities && c.options.speedFactor == 0) {
            EXPECT_TRUE(cdbsOf(0x5A, c.target).empty());
        }
    }
    // The DVD-R factor 16 as streaming sizes; its end is the recorded end (blank: 0), so RDD.
    bus.clearLog(0, 1);
    const WriteOptions sixteen = speedOptions(16, 0);
    ASSERT_TRUE(MMCSetSpeed(media(5, 1), &sixteen, 0, kSpeedModeStreaming));
    EXPECT_EQ(streamingOf(streamingSent(1)[0]), (Streaming{0x04, 0, 0, 22160, 1000, 22160, 1000}));
    bus.clearLog(0, 1);
    ASSERT_TRUE(MMCSetSpeed(media(5, 1), &sixteen, 5000, kSpeedModeStreaming));
    EXPECT_EQ(streamingOf(streamingSent(1)[0]), (Streaming{0x00, 0, 5000, 22160, 1000, 22160, 1000}));
}

TEST_F(MmcSpeeds, PerformanceModePicksTheDrivesWriteSpeed)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    const WriteOptions thirtyTwo = speedOptions(32, 0);  // 5632 kB/s
    ASSERT_TRUE(MMCSetSpeed(media(1), &thirtyTwo, 0, kSpeedModePerformance));
    const std::vector<Bytes> asked = cdbsOf(0xAC);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0], (Bytes{0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 60, 3, 0}));
    ASSERT_EQ(streamingSent().size(), 1u);
    // The module's descriptors: Exact, end at the capacity's last block, read at the fastest.
    EXPECT_EQ(streamingOf(streamingSent()[0]), (Streaming{0x02, 0, 359848, 8467, 1000, 5645, 1000}));

    // Without write speed descriptors mode 2 becomes mode 0.
    refuse(0xAC);
    bus.clearLog();
    ASSERT_TRUE(MMCSetSpeed(media(1), &thirtyTwo, 700, kSpeedModePerformance));
    EXPECT_EQ(streamingOf(streamingSent()[0]), (Streaming{0x00, 0, 700, 5632, 1000, 5632, 1000}));
}

TEST_F(MmcSpeeds, PickWritePerformanceKeepsToOneTo60TimesTheRate)
{
    ASSERT_TRUE(load({"Medium=BD-R\n"}));
    // flags, end LBA, read speed, write speed (the second field is unused).
    ASSERT_TRUE(answer(0xAC, performanceReply({{0x00, 0, 0, 35968, 300000},
                                               {0x04, 0, 5000, 17984, 17984},
                                               {0x02, 0, 0, 35968, 35968},
                                               {0x00, 0, 0, 4000, 4000}})));
    struct Case {
        std::uint32_t wanted;
        Streaming picked;
    };
    const Case cases[] = {
        {300000, {0x02, 0, 7777, 35968, 1000, 35968, 1000}},  // 300000 is above 60 x 4496
        {17000, {0x04, 0, 5000, 17984, 1000, 17984, 1000}},
        {4000, {0x04, 0, 5000, 17984, 1000, 17984, 1000}},    // 4000 is below 1x
        {0, {0x02, 0, 7777, 35968, 1000, 35968, 1000}},       // without RDD first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        std::uint8_t d[kStreamingDescriptorBytes];
        std::memset(d, 0xEE, sizeof d);
        ASSERT_TRUE(PickWritePerformance(media(14), c.wanted, 7777, d));
        EXPECT_EQ(streamingOf(Bytes(d, d + sizeof d)), c.picked);
        EXPECT_EQ(d[1] | d[2] | d[3], 0);
    }
    // Nothing in range: false.
    ASSERT_TRUE(answer(0xAC, performanceReply({{0x00, 0, 0, 35968, 300000}})));
    std::uint8_t d[kStreamingDescriptorBytes];
    EXPECT_FALSE(PickWritePerformance(media(14), 0, 1, d));
}

TEST_F(MmcSpeeds, PerformanceReplyAnnouncingMoreThan100DescriptorsFails)
{
    ASSERT_TRUE(load({"Medium=DVD-R\n"}));
    Bytes many = performanceReply(std::vector<std::array<std::uint32_t, 5>>(101, {0, 0, 0, 5540, 5540}));
    ASSERT_TRUE(answer(0xAC, many));
    int count = 60;
    std::uint8_t* data = reinterpret_cast<std::uint8_t*>(&count);
    EXPECT_FALSE(MMCGetPerformance(context(), 0, 3, 0, 16, &count, &data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(count, 60);
    EXPECT_EQ(bus.logCount(), 1);
    EXPECT_EQ(MMCGetMaxWritePerformance(context()), 0u);
    EXPECT_EQ(bus.logCount(), 2);

    // 100 are read: the second request asks for them all.
    many.resize(8 + 100 * 16);
    put32(many, 0, static_cast<std::uint32_t>(many.size() - 4));
    ASSERT_TRUE(answer(0xAC, many));
    bus.clearLog();
    ASSERT_TRUE(MMCGetPerformance(context(), 0, 3, 0x1234, 16, &count, &data));
    EXPECT_EQ(count, 100);
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xAC, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 60, 3, 0},
                                          {0xAC, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 100, 3, 0}}));
    EXPECT_EQ(log()[0].transferred, 968u);
    EXPECT_EQ(Bytes(data, data + many.size()), many);
    FreeReply(data);
}

TEST_F(MmcSpeeds, MaximumNominalPerformance)
{
    ASSERT_TRUE(load({"Medium=DVD-R\n"}));
    // start LBA, start performance, end LBA, end performance
    Bytes nominal(8 + 32, 0);
    put32(nominal, 0, 36);
    put32(nominal, 8 + 4, 1000);
    put32(nominal, 8 + 12, 4000);
    put32(nominal, 24 + 4, 7000);
    put32(nominal, 24 + 12, 3000);
    ASSERT_TRUE(answer(0xAC, nominal));
    EXPECT_EQ(MMCGetMaxReadPerformance(context()), 7000u);
    EXPECT_EQ(MMCGetMaxWritePerformance(context()), 7000u);
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0xAC, 0x10, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0},
                                          {0xAC, 0x10, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0},
                                          {0xAC, 0x14, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0},
                                          {0xAC, 0x14, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}}));
    // Without a disc description the disc counts as a CD-ROM: 7000 kB/s is 39.8x, and 32x
    // the standard speed below it.
    EXPECT_DOUBLE_EQ(GetMaxSpeedFactor(context(), 0), 32.0);
}

std::uint32_t gStructureFlags = 0;

TEST_F(MmcSpeeds, MaxSpeedFactorOfTheDiscInTheDrive)
{
    // The module's DVD page 0x2A: 22160 kB/s (16x) first, which its nominal performance gives.
    ASSERT_TRUE(load({"Medium=DVD-R\n"}));
    MediaDriver driver;
    AllocMediaOpTables(&driver);
    CopyMediaDriver(&driver, &kMmcWriterDriver);
    driver.readCdStructure = [](DriverContext* c, std::uint32_t flags) -> orbx::ICDInfo* {
        gStructureFlags = flags;
        orbx::CDInfoRecord record;
        DetectDiscType(c, &record);
        return new orbx::CCDInfo_Impl(record);
    };
    BindDriverContext(context(), &driver);
    EXPECT_EQ(GetCurrentDiscType(context()), 5);
    EXPECT_EQ(gStructureFlags, 0x102u);
    bus.clearLog();
    EXPECT_DOUBLE_EQ(GetMaxSpeedFactor(context(), 5), 16.0);
    EXPECT_DOUBLE_EQ(GetMaxSpeedFactor(context(), 3), 42.0);  // 16x DVD-R reads as 43.7x DVD-ROM
    for (const Bytes& cdb : cdbsOf(0xAC))
        EXPECT_EQ(cdb[1], 0x14);  // a writable disc: the write performance
    BindDriverContext(context(), &kMmcWriterDriver);
    FreeMediaOpTables(&driver);
}

TEST_F(MmcSpeeds, StreamingOverARandomAccessArea)
{
    ASSERT_TRUE(load({"Medium=DVD-RAM\n"}));
    MediaOpTable table = *media(4)->table;
    table.readTrackState = [](MediaObject*, std::int32_t area, TrackState* state) {
        state->start = 16 * area;
        state->size = 1000;
        return area < 5;
    };
    media(4)->table = &table;
    refuse(0xAC);  // no write speed descriptors: the descriptor is built from the area
    ASSERT_TRUE(SetStreamingForWrite(media(4), 1, 0, 0));
    EXPECT_EQ(streamingOf(streamingSent()[0]), (Streaming{0x04, 16, 1016, 0, 1000, 0, 1000}));
    bus.clearLog();
    refuse(0xB6);
    ASSERT_TRUE(SetStreamingForWrite(media(4), 1, 5540, 2770));
    EXPECT_EQ(streamingOf(streamingSent()[0]), (Streaming{0x00, 16, 1016, 5540, 1000, 2770, 1000}));
    EXPECT_EQ(cdbsOf(0xBB), (std::vector<Bytes>{{0xBB, 0, 0x15, 0xA4, 0x0A, 0xD2, 0, 0, 0, 0, 0, 0}}));
    EXPECT_FALSE(SetStreamingForWrite(media(4), 7, 0, 0));
    media(4)->table = nullptr;
    EXPECT_FALSE(SetStreamingForWrite(media(4), 1, 0, 0));
}

} // namespace
