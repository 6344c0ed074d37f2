// Mode pages against virtual drives: MODE SENSE(10) in its two reads and its retry without
// block descriptors, pages found in mode data, the page readers through the driver's
// "ModeSense" and "ModeSelect", the write-mode probe and the write parameters of a write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/IModePage.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "driver/MmcModePageOps.h"
#include "orbx/WriteOptions.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

// A 32-byte capabilities page: code, length 30, then 30 bytes counting up from 0x40.
std::string page2A32()
{
    std::string hex = "2A 1E";
    char byte[8];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(byte, sizeof byte, " %02X", 0x40 + i);
        hex += byte;
    }
    return hex;
}

class MmcModePages : public devtest::MmcDriveTest {
protected:
    // Each logged MODE SELECT(10) with its data out.
    struct Select {
        Bytes cdb;
        Bytes data;
        std::uint32_t dataOutLength;
    };
    std::vector<Select> selects(int target = 0)
    {
        std::vector<Select> all;
        for (int i = 0; i < bus.logCount(0, target); ++i) {
            const devtest::LogEntry e = bus.logEntry(i, 0, target);
            if (e.opcode == 0x55)
                all.push_back({e.cdbBytes(), bus.logDataOut(i, 0, target), e.dataOutLength});
        }
        return all;
    }
    // The page 05 inside a logged MODE SELECT parameter list.
    static const std::uint8_t* page05(const Bytes& list) { return list.data() + 8 + (list[6] << 8 | list[7]); }
};

TEST_F(MmcModePages, ShortCapabilitiesPageIsCutAndPaddedTo33Bytes)
{
    // 22 bytes of the page, with a block descriptor before it or without: the limit counts
    // page bytes, so both read as much of the page.
    struct Case {
        const char* descriptors;
        std::uint8_t allocation;
    };
    for (const Case& c : {Case{"BlockDescriptors10=0\n", 30}, Case{"BlockDescriptors10=1\n", 38}}) {
        ASSERT_TRUE(load({std::string("Medium=CD-R\n") + c.descriptors + "Page2A=" + page2A32() + "\n"}));
        std::uint8_t* page = nullptr;
        ASSERT_TRUE(GetModePage2A(context(), &page, 22));
        EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 8, 0},
                                              {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, c.allocation, 0}}))
            << c.descriptors;
        EXPECT_EQ(page[0], 0x2A);
        EXPECT_EQ(page[1], 31);
        for (int i = 2; i < 22; ++i)
            EXPECT_EQ(page[i], 0x40 + i - 2) << c.descriptors << i;
        for (int i = 22; i < 33; ++i)
            EXPECT_EQ(page[i], 0) << c.descriptors << i;
        FreeReply(page);
    }

    // The whole page, one byte short of 33, gets its zero byte too.
    std::uint8_t* page = nullptr;
    ASSERT_TRUE(GetCapabilitiesPage(context(), &page));
    EXPECT_EQ(page[1], 31);
    EXPECT_EQ(page[31], 0x40 + 29);
    EXPECT_EQ(page[32], 0);
    FreeReply(page);
}

TEST_F(MmcModePages, CachedCapabilitiesPageIsReadOncePerContext)
{
    ASSERT_TRUE(load({"Medium=CD-R\n", "Medium=CD-R\n"}));
    std::uint8_t* page = nullptr;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(GetCachedCapabilitiesPage(context(), &page));
        EXPECT_EQ(page[1], 31);  // 22 bytes of page data, padded
        FreeReply(page);
    }
    EXPECT_EQ(bus.logCount(), 2);
    // A failed first read is not tried again.
    refuse(0x5A, 1000, 1);
    EXPECT_FALSE(GetCachedCapabilitiesPage(context(1), &page));
    const int sent = bus.logCount(0, 1);
    EXPECT_FALSE(GetCachedCapabilitiesPage(context(1), &page));
    EXPECT_EQ(bus.logCount(0, 1), sent);
    EXPECT_EQ(page, nullptr);
}

TEST_F(MmcModePages, ModeSenseRetriesWithoutBlockDescriptors)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    refuse(0x5A, 1);
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(MMCModeSense10(context(), 0x05, -1, -1, &data, &length));
    const std::vector<Bytes> asked = cdbs();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0][1], 0x00);
    EXPECT_EQ(asked[1][1], 0x08);
    EXPECT_EQ(asked[2], (Bytes{0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 64, 0}));
    ASSERT_EQ(length, 64u);  // header and the 56-byte page, no block descriptor
    EXPECT_EQ(data[6] << 8 | data[7], 0);
    EXPECT_EQ(data[8], 0x05);
    EXPECT_EQ(data[9], 0x36);
    FreeReply(data);
}

TEST_F(MmcModePages, UnitAttentionOnTheHeaderGoesOnAndOtherRefusalsStop)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    std::uint8_t* first = nullptr;
    std::uint32_t firstLength = 0;
    ASSERT_TRUE(MMCModeSense10(context(), 0x05, -1, 0, &first, &firstLength));
    // Both header reads answer UNIT ATTENTION, each of its four sends: the data read still goes
    // out (without block descriptors, as last asked), sized by the header the transfer buffer
    // holds.
    ASSERT_EQ(firstLength, 72u);
    fail(0x5A, FaultKind::Sense, 6, 0x29, 0x00, 8);
    bus.clearLog();
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(MMCModeSense10(context(), 0x05, -1, 0, &data, &length));
    ASSERT_EQ(bus.logCount(), 9);
    EXPECT_EQ(cdbs()[8], (Bytes{0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 72, 0}));
    EXPECT_EQ(length, 72u);
    EXPECT_EQ(data[8], 0x05);
    FreeReply(data);
    FreeReply(first);

    fail(0x5A, FaultKind::Sense, 5, 0x24, 0x00, 2);
    bus.clearLog();
    messages.clear();
    EXPECT_FALSE(MMCModeSense10(context(), 0x05, -1, 0, &data, &length));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bus.logCount(), 2);
    EXPECT_EQ(messages.countOf(59), 4);  // two CDB dumps, the header dump, the error text
}

TEST_F(MmcModePages, FindModePageSizesAndCutsPages)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    // Header with mode data length 0x16 (24 bytes in all) and an 8-byte block descriptor.
    Bytes data = {0, 0x16, 0, 0, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    // A sub-page format page (code 0x1A, length 4 in bytes 2-3), then page 05 claiming 0x36.
    for (std::uint8_t b : {0x5A, 0x01, 0x00, 0x04, 0xA, 0xB, 0xC, 0xD, 0x05, 0x36, 0x40, 0x01})
        data.push_back(b);
    data.insert(data.end(), 10, 0xEE);  // bytes past the mode data length
    struct Case {
        int code;
        bool found;
        std::uint32_t offset, size;
    };
    const Case cases[] = {{0x1A, true, 16, 8}, {0x05, false, 0, 0}, {0x2A, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        messages.clear();
        const std::uint8_t* page = nullptr;
        std::uint32_t size = 0;
        EXPECT_EQ(FindModePage(context(), data.data(), static_cast<std::uint32_t>(data.size()), c.code, 0, &page, &size),
                  c.found);
        if (c.found) {
            EXPECT_EQ(page, data.data() + c.offset);
            EXPECT_EQ(size, c.size);
            EXPECT_EQ(messages.countOf(59), 0);
        } else {
            EXPECT_EQ(page, nullptr);
            EXPECT_EQ(messages.countOf(59), 1);  // the dump of the mode data
        }
    }
    // Page 05 began exactly at the end of the mode data; 4 more bytes of it count now.
    data[1] = 0x1A;
    const std::uint8_t* page = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(FindModePage(context(), data.data(), static_cast<std::uint32_t>(data.size()), 5, 0, &page, &size));
    EXPECT_EQ(size, 4u);
    // A buffer shorter than the mode data length cuts as well.
    ASSERT_TRUE(FindModePage(context(), data.data(), 26, 5, 0, &page, &size));
    EXPECT_EQ(size, 2u);

    // Made ready for MODE SELECT: medium type cleared unless kept, PS cleared.
    Bytes select = {0, 14, 0x70, 0, 0, 0, 0, 0, 0x85, 6, 1, 2, 3, 4, 5, 6};
    std::uint8_t* found = FindModePageNoPS(context(), 5, 0, select.data(), 16, 1);
    ASSERT_EQ(found, select.data() + 8);
    EXPECT_EQ(select[2], 0x70);
    EXPECT_EQ(select[8], 0x05);
    select[8] = 0x85;
    FindModePageNoPS(context(), 5, 0, select.data(), 16, 0);
    EXPECT_EQ(select[2], 0);
    EXPECT_EQ(select[8], 0x05);
}

TEST_F(MmcModePages, WriteModeProbe)
{
    struct Case {
        const char* refused;
        std::uint32_t mask;
        std::vector<int> probed;  // write type * 16 + data block type, in order
    };
    const std::vector<Case> cases = {
        {"", 0xF000, {0x18, 0x28, 0x31, 0x33}},
        {"2/*,3/*", 0x1000, {0x18, 0x28, 0x31}},
        {"3/1", 0x3000, {0x18, 0x28, 0x31}},
        {"3/3", 0x7000, {0x18, 0x28, 0x31, 0x33}},
    };
    std::vector<std::string> sections;
    for (const Case& c : cases)
        sections.push_back(std::string("Medium=CD-R\nRefuseWriteModes=") + c.refused + "\n");
    ASSERT_TRUE(load(sections));
    for (int t = 0; t < static_cast<int>(cases.size()); ++t) {
        const Case& c = cases[t];
        SCOPED_TRACE(c.refused);
        messages.clear();
        EXPECT_EQ(GetSupportedWriteModes(context(t)), c.mask);
        std::vector<int> probed;
        for (const Select& s : selects(t)) {
            // The whole mode data as read goes back: the length field matches what is sent.
            EXPECT_EQ(s.cdb[7] << 8 | s.cdb[8], static_cast<int>(s.dataOutLength));
            EXPECT_EQ(s.cdb[1], 0x10);
            ASSERT_EQ(s.data.size(), s.dataOutLength);
            EXPECT_EQ(s.data[2], 0);  // medium type
            const std::uint8_t* page = page05(s.data);
            EXPECT_EQ(page[0], 0x05);
            EXPECT_EQ(page[2] & 0xF0, 0x40);  // BUFE as the drive has it; no test write
            EXPECT_EQ(page[3], 0x04);
            probed.push_back((page[2] & 0x0F) << 4 | (page[4] & 0x0F));
        }
        EXPECT_EQ(probed, c.probed);
        EXPECT_EQ(messages.countOf(-50), static_cast<int>(c.probed.size()) - __builtin_popcount(c.mask));
        // Known now: nothing more is sent.
        const int sent = bus.logCount(0, t);
        EXPECT_EQ(GetSupportedWriteModes(context(t)), c.mask);
        EXPECT_EQ(bus.logCount(0, t), sent);
    }
}

TEST_F(MmcModePages, AStrictDriveTakesTheProbeAndThePagesWithTheModeDataLengthZero)
{
    // The drive refuses any parameter list whose reserved mode data length is not zero.
    ASSERT_TRUE(load({"Medium=CD-R\nStrictModeSelect=1\n"}));
    EXPECT_EQ(GetSupportedWriteModes(context()), 0xF000u);
    EXPECT_EQ(messages.countOf(-50), 0);

    orbx::IModePage* page = MMCDriverModeSense(context(), 0x05, -1, -1);
    ASSERT_NE(page, nullptr);
    page->GetData()[2] = 0x52;  // BUFE, test write, session-at-once
    EXPECT_TRUE(MMCDriverModeSelect(context(), page));
    EXPECT_TRUE(MMCDriverModeSelectOnce(context(), page));
    page->Release();
    page = MMCDriverModeSense(context(), 0x05, -1, -1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetData()[2], 0x52);
    page->Release();

    const auto sent = selects();
    ASSERT_EQ(sent.size(), 6u);  // four probes, then one select of each reader
    for (const Select& s : sent) {
        ASSERT_GE(s.data.size(), 8u);
        EXPECT_EQ(s.data[0], 0);
        EXPECT_EQ(s.data[1], 0);
        EXPECT_EQ(page05(s.data)[0], 0x05);
    }
    EXPECT_EQ(messages.countOf(-50), 0);
}

TEST_F(MmcModePages, NoWriteModeIsProbedAgain)
{
    ASSERT_TRUE(load({"Medium=CD-R\nRefuseWriteModes=*/*\n"}));
    EXPECT_EQ(GetSupportedWriteModes(context()), 0u);
    EXPECT_EQ(selects().size(), 3u);
    EXPECT_EQ(GetSupportedWriteModes(context()), 0u);
    EXPECT_EQ(selects().size(), 6u);
    for (const auto& pair : messages.pairs)
        if (pair != std::pair<std::int32_t, std::int32_t>{19, 4}) {
            EXPECT_EQ(pair, (std::pair<std::int32_t, std::int32_t>{1, 1}));
        }
}

TEST_F(MmcModePages, DriverModeSenseAndModeSelect)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    orbx::IModePage* page = MMCDriverModeSense(context(), 0x05, -1, -1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetLength(), 56u);
    EXPECT_EQ(page->GetPageCode(), 5u);
    EXPECT_EQ(page->GetSubpage(), 0u);
    page->GetData()[0] |= 0x80;  // as a drive reports a savable page
    page->GetData()[2] = 0x52;   // BUFE, test write, session-at-once
    bus.clearLog();
    ASSERT_TRUE(MMCDriverModeSelect(context(), page));
    auto sent = selects();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cdb[7] << 8 | sent[0].cdb[8], 72);
    EXPECT_EQ(sent[0].dataOutLength, 72u);
    EXPECT_EQ(page05(sent[0].data)[0], 0x05);
    EXPECT_EQ(page05(sent[0].data)[2], 0x52);
    page->Release();
    // The drive took it.
    page = MMCDriverModeSense(context(), 0x05, -1, -1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetData()[2], 0x52);

    // UNIT ATTENTION after MODE SELECT counts as taken; a refusal tries the variant that
    // keeps the medium type, then fails with -50.
    fail(0x55, FaultKind::Sense, 6, 0x2A, 0x01, 1);
    bus.clearLog();
    EXPECT_TRUE(MMCDriverModeSelect(context(), page));
    EXPECT_EQ(selects().size(), 1u);
    refuse(0x55);
    messages.clear();
    bus.clearLog();
    EXPECT_FALSE(MMCDriverModeSelect(context(), page));
    EXPECT_EQ(selects().size(), 2u);
    EXPECT_EQ(messages.countOf(-50), 2);
    bus.clearFaults();
    page->Release();

    // A page the drive does not have: null and -51 as (1, 2).
    messages.clear();
    EXPECT_EQ(MMCDriverModeSense(context(), 0x1B, -1, -1), nullptr);
    ASSERT_EQ(messages.countOf(-51), 1);
    for (size_t i = 0; i < messages.ids.size(); ++i)
        if (messages.ids[i] == -51) {
            EXPECT_EQ(messages.pairs[i], (std::pair<std::int32_t, std::int32_t>{1, 2}));
        }

    // The variant that reads once asks up to 7168 bytes, or the limit + 8; the block
    // descriptor before the page gets its room in a second read.
    bus.clearLog();
    page = MMCDriverModeSenseOnce(context(), 0x2A, -1, -1);
    ASSERT_NE(page, nullptr);
    page->Release();
    page = MMCDriverModeSenseOnce(context(), 0x2A, 22, -1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetLength(), 22u);
    page->Release();
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x5A, 0, 0x2A, 0, 0, 0, 0, 0x1C, 0x00, 0},
                                          {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 30, 0},
                                          {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 38, 0}}));
}

WriteOptions options(std::int32_t factor, std::int32_t kbs, bool simulate, bool underrunOff)
{
    WriteOptions o{};
    o.speedFactor = factor;
    o.speedKBs = kbs;
    o.simulate = simulate;
    o.underrunProtectionOff = underrunOff;
    return o;
}

TEST_F(MmcModePages, WriteParametersOfAWrite)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    MediaObject* cdr = media(1);
    // No speed asked: the drive class's maximum, SET CD SPEED with 0xFFFF twice.
    WriteOptions o = options(0, 0, true, false);
    context()->writeDataMode = 3;
    ASSERT_TRUE(SetupWriteParameters(cdr, 0, &o, false, false, false, false));
    EXPECT_EQ(context()->writeDataMode, 0);
    std::vector<Bytes> speed = cdbsOf(0xBB);
    ASSERT_EQ(speed.size(), 1u);
    EXPECT_EQ(speed[0], (Bytes{0xBB, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    auto sent = selects();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(page05(sent[0].data)[2], 0x51);  // test write set, the rest as the drive had it
    // The page is read back after the write.
    EXPECT_EQ(log().back().opcode, 0x5A);

    // A factor goes to the drive class as it is.
    bus.clearLog();
    o = options(8, 0, false, false);
    ASSERT_TRUE(SetupWriteParameters(cdr, 0, &o, false, false, false, false));
    EXPECT_EQ(cdbsOf(0xBB), (std::vector<Bytes>{{0xBB, 0, 0x05, 0x88, 0x05, 0x88, 0, 0, 0, 0, 0, 0}}));
    // Without a factor the kB/s make one, truncated: 1500 kB/s is 8.5x, so 8.
    bus.clearLog();
    o = options(0, 1500, false, false);
    ASSERT_TRUE(SetupWriteParameters(cdr, 0, &o, false, false, false, false));
    EXPECT_EQ(cdbsOf(0xBB), (std::vector<Bytes>{{0xBB, 0, 0x05, 0x88, 0x05, 0x88, 0, 0, 0, 0, 0, 0}}));

    // A cleared page: track-at-once, pause 150, BUFE by the options when the drive has it.
    struct Case {
        bool underrunOff;
        std::uint8_t byte2;
    };
    for (const Case& c : {Case{true, 0x01}, Case{false, 0x41}}) {
        SCOPED_TRACE(c.underrunOff);
        bus.clearLog();
        o = options(0, 0, false, c.underrunOff);
        ASSERT_TRUE(SetupWriteParameters(cdr, 0, &o, true, true, false, false));
        sent = selects();
        ASSERT_EQ(sent.size(), 1u);
        const std::uint8_t* page = page05(sent[0].data);
        EXPECT_EQ(page[2], c.byte2);
        for (int i = 3; i < 14; ++i)
            EXPECT_EQ(page[i], 0) << i;
        EXPECT_EQ(page[14] << 8 | page[15], 150);
    }
}

TEST_F(MmcModePages, SpeedPathsOfTheWriteOptionsVariants)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    // 8x is 1408 kB/s: the page 0x2A path takes the nearest of its speeds (2822), and the drive
    // class (which would send 1416 twice) is not asked.
    WriteOptions o = options(8, 0, false, false);
    ASSERT_TRUE(SetupWriteParameters(media(1), 0, &o, true, true, true, false));
    EXPECT_EQ(cdbsOf(0xBB), (std::vector<Bytes>{{0xBB, 0, 0xFF, 0xFF, 0x0B, 0x06, 0, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(cdbsOf(0xB6).empty());

    // Both paths: the performance path streams up to the end handed in, here without the
    // drive's write speeds.
    refuse(0xAC);
    bus.clearLog();
    ASSERT_TRUE(SetupWriteParameters(media(1), 4321, &o, true, true, true, true));
    EXPECT_EQ(cdbsOf(0xBB).size(), 1u);
    ASSERT_EQ(cdbsOf(0xB6).size(), 1u);
    for (int i = 0; i < bus.logCount(); ++i) {
        if (bus.logEntry(i).opcode != 0xB6)
            continue;
        const Bytes d = bus.logDataOut(i);
        ASSERT_EQ(d.size(), 28u);
        EXPECT_EQ(d[8] << 24 | d[9] << 16 | d[10] << 8 | d[11], 4321);
        EXPECT_EQ(d[20] << 24 | d[21] << 16 | d[22] << 8 | d[23], 1408);
    }
    // Either path failing counts as not asked: the drive class sets the speed.
    refuse(0xB6);
    fail(0xBB, FaultKind::Refuse, 0, 0, 0, 2);
    bus.clearLog();
    ASSERT_TRUE(SetupWriteParameters(media(1), 0, &o, false, false, true, true));
    const std::vector<Bytes> speeds = cdbsOf(0xBB);
    ASSERT_EQ(speeds.size(), 3u);
    EXPECT_EQ(speeds.back(), (Bytes{0xBB, 0, 0x05, 0x88, 0x05, 0x88, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MmcModePages, SingleReadModeSenseLimits)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    // Refused with block descriptors, read without.
    refuse(0x5A, 1);
    ASSERT_TRUE(MMCModeSense10Once(context(), 0x05, -1, -1, &data, &length));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x5A, 0, 0x05, 0, 0, 0, 0, 0x1C, 0, 0}, {0x5A, 0x08, 0x05, 0, 0, 0, 0, 0x1C, 0, 0}}));
    EXPECT_EQ(length, 64u);
    FreeReply(data);
    // A page limit: one read of it and the header; a block descriptor before the page that
    // pushed part of it out gets a second read with room for the descriptor.
    for (const char* descriptors : {"BlockDescriptors10=0\n", "BlockDescriptors10=1\n"}) {
        ASSERT_TRUE(load({std::string("Medium=CD-R\n") + descriptors + "Page2A=" + page2A32() + "\n"}));
        ASSERT_TRUE(MMCModeSense10Once(context(), 0x2A, 22, -1, &data, &length));
        const bool withDescriptor = std::string(descriptors).find("=1") != std::string::npos;
        std::vector<Bytes> expected = {{0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 30, 0}};
        if (withDescriptor)
            expected.push_back({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 38, 0});
        EXPECT_EQ(cdbs(), expected) << descriptors;
        ASSERT_EQ(length, withDescriptor ? 38u : 30u);
        const std::uint8_t* page = data + 8 + (data[6] << 8 | data[7]);
        EXPECT_EQ(page[0], 0x2A);
        EXPECT_EQ(page[21], 0x40 + 19) << descriptors;
        FreeReply(data);
    }
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    // Mode data longer than one read can hold: refused, with the header's dump.
    Bytes huge(7200, 0);
    huge[0] = 0x1C;
    huge[1] = 0x10;
    ASSERT_TRUE(answer(0x5A, huge));
    messages.clear();
    EXPECT_FALSE(MMCModeSense10Once(context(), 0x05, -1, -1, &data, &length));
    EXPECT_EQ(data, nullptr);
    EXPECT_GE(messages.countOf(59), 1);
}

TEST_F(MmcModePages, SpeedThatNoPathSetsFailsWithMessage53)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    refuse(0xBB);
    refuse(0xB6);
    WriteOptions o = options(4, 0, false, false);
    EXPECT_FALSE(SetupWriteParameters(media(1), 0, &o, false, false, false, false));
    EXPECT_EQ(messages.countOf(-53), 1);
    EXPECT_TRUE(selects().empty());
    EXPECT_FALSE(SetupWriteParameters(media(1), 0, nullptr, false, false, false, false));
}

TEST_F(MmcModePages, WriteParametersPageWithALengthBelowTwoIsClearedByNothing)
{
    struct Case {
        std::uint8_t lengthByte;
        std::uint32_t cleared;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{10, 8}, Case{0x36, 52}, Case{0xFF, 54}}) {
        SCOPED_TRACE(int(c.lengthByte));
        Bytes page(80, 0xAA);
        page[1] = c.lengthByte;
        EXPECT_EQ(ClearWriteParametersPage(page.data()), c.cleared);
        for (std::uint32_t i = 2; i < page.size(); ++i)
            EXPECT_EQ(page[i], i < 2 + c.cleared ? 0 : 0xAA) << i;
    }

    // A drive whose page 05 has length byte 0: the write goes on with the two bytes it has.
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    ASSERT_TRUE(answer(0x5A, {0, 8, 0, 0, 0, 0, 0, 0, 0x05, 0x00}));
    WriteOptions o = options(0, 0, false, false);
    ASSERT_TRUE(SetupWriteParameters(media(1), 0, &o, false, true, false, false));
    auto sent = selects();
    ASSERT_EQ(sent.size(), 1u);
    // The reserved mode data length goes back as zero.
    EXPECT_EQ(sent[0].data, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x00}));
}

} // namespace
