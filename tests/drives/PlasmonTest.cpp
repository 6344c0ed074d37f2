// The Plasmon recorder against a virtual drive of its command set: write parameters selected
// twice without PF, the session table lowered by 150, the track record's length, and a
// track written with its vendor commands.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "drives/BigEndian.h"
#include "drives/Dev_Plasmon.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;

std::uint32_t recordLength(const Dev_Plasmon* d)
{
    std::uint8_t raw[sizeof(TocEntryRecord)];
    std::memcpy(raw, &d->trackRecord(), sizeof raw);
    return Be32(raw + offsetof(TocEntryRecord, trackSizeBe));
}

class Plasmon : public VendorRecorder {
protected:
    Dev_Plasmon* attachPlasmon(const std::string& extra = "")
    {
        return attach<Dev_Plasmon>(vendorScenario("plasmon", extra));
    }
};

TEST_F(Plasmon, WriteParametersArePage23AloneThenThePagesAgainWithoutPf)
{
    // Page 0x21 with bits 4 to 7 of its byte 3 set: 5 to 7 are kept, 4 is cleared.
    std::string page21 = "Page21=21 20 00 F0";
    for (int i = 0; i < 30; ++i)
        page21 += i == 24 ? " 01" : " 00";  // byte 28: speed 1
    Dev_Plasmon* d = attachPlasmon(page21 + "\n");
    WriteParameters before{};
    ASSERT_EQ(d->getWriteParameters(0, &before), 0) << d->getErrorText();
    EXPECT_EQ(entries(0x5A)[0].cdbBytes(), (Bytes{0x5A, 0, 0x3F, 0, 0, 0, 0, 0x01, 0xDF, 0}));
    EXPECT_EQ(before.speedCode, 0);
    EXPECT_EQ(before.testWrite, 0);
    EXPECT_EQ(before.blockLength, 2048);

    for (const std::uint32_t withPage21 : {0u, 1u}) {
        WriteParameters in = before;
        in.speedCode = 1;
        in.testWrite = 1;
        in.blockLength = 2352;
        in.trackMode = 1;
        in.mediumFlags[2] = 1;
        in.vendorBytes[0] = 1;
        in.vendorBytes[5] = 0x5A;
        bus.clearLog();
        ASSERT_EQ(d->setWriteParameters(&in, withPage21), 0) << d->getErrorText();
        const auto selects = indicesOf(0x55);
        ASSERT_EQ(selects.size(), 2u);
        EXPECT_EQ(bus.logEntry(selects[0]).cdbBytes(), (Bytes{0x55, 0, 0, 0, 0, 0, 0, 0, 24, 0}));
        EXPECT_EQ(bus.logEntry(selects[1]).cdbBytes(),
                  (Bytes{0x55, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(withPage21 ? 82 : 48), 0}));
        const Bytes first = dataOut(selects[0], 479), second = dataOut(selects[1], 479);
        ASSERT_EQ(first.size(), 479u) << "the whole buffer is offered";
        EXPECT_EQ(Bytes(first.begin(), first.begin() + 2), (Bytes{0, 0}));
        EXPECT_EQ(Bytes(first.begin() + 13, first.begin() + 20), (Bytes{0x00, 0x09, 0x30, 0x23, 6, 2, 1}));
        EXPECT_EQ(Bytes(second.begin(), second.begin() + 2), (Bytes{0, 0}));
        EXPECT_EQ(second[18], 2);
        EXPECT_EQ(second[77], 1);
        if (withPage21) {
            EXPECT_EQ(second[51], 0xED);
            EXPECT_EQ(second[52], 0x5A);
        }
        WriteParameters out{};
        ASSERT_EQ(d->getWriteParameters(0, &out), 0);
        EXPECT_EQ(out.speedCode, 1);
        EXPECT_EQ(out.testWrite, 1);
        EXPECT_EQ(out.blockLength, 2352);
    }

    // A refused read is the result, and nothing is selected.
    bus.clearLog();
    failWith(0x5A, 5, 0x24, 1);
    EXPECT_NE(d->setWriteParameters(&before, 0), 0);
    EXPECT_TRUE(indicesOf(0x55).empty());
}

TEST_F(Plasmon, SessionAddressesButTheLastAreLoweredBy150)
{
    Dev_Plasmon* d = attachPlasmon();
    const std::uint32_t addresses[] = {0x1000, 0xFFFFFFFB, 0x2000, 0x3000, 0};
    const std::uint32_t expected[] = {0x1000 - 150, 0xFFFFFFFB, 0x2000 - 150, 0x3000, 0};
    Bytes table(4 + 8 * 5, 0);
    table[1] = 42, table[2] = 1, table[3] = 4;
    for (int k = 0; k < 5; ++k) {
        table[4 + 8 * k + 2] = std::uint8_t(k + 1);
        PutBe32(table.data() + 8 + 8 * k, addresses[k]);
    }
    answer(0x43, table);
    EXPECT_EQ(d->readToc(0x40, 0), 0);
    EXPECT_EQ(entries(0x43)[0].cdbBytes(), (Bytes{0x43, 0, 0, 0, 0, 0, 0, 0x03, 0x1C, 0x40}));
    const std::uint8_t* s = d->sessionData();
    EXPECT_EQ(Bytes(s, s + 4), Bytes(table.begin(), table.begin() + 4));
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Be32(s + 8 + 8 * k), expected[k]) << k;
        EXPECT_EQ(s[4 + 8 * k + 2], k + 1);
    }

    // Formats 0 and 0xC0 go to their own copies; a refused read leaves the copy cleared.
    EXPECT_EQ(d->readToc(0, 1), 0);
    EXPECT_EQ(entries(0x43).back().cdb[6], 1);
    EXPECT_EQ(Be32(d->tocData() + 8), 0x1000u) << "format 0 is copied as it came";
    failWith(0x43, 5, 0x24, 1);
    EXPECT_EQ(d->readToc(0x40, 0), 0);
    EXPECT_EQ(Be32(d->sessionData() + 8), 0u);
}

TEST_F(Plasmon, TrackRecordLengthIsRaisedByTwo)
{
    Dev_Plasmon* d = attachPlasmon();
    Bytes record(19, 0);
    record[1] = 1;
    PutBe32(record.data() + 2, 0);
    PutBe32(record.data() + 6, 0x1000);
    answer(0xE5, record);
    ASSERT_EQ(d->readTocEntry(1), 0);
    EXPECT_EQ(entries(0xE5)[0].cdbBytes(), (Bytes{0xE5, 0, 0, 0, 0, 1, 0, 0, 19, 0}));
    EXPECT_EQ(recordLength(d), 0x1002u);
    failWith(0xE5, 5, 0x24, 1);
    EXPECT_NE(d->readTocEntry(1), 0);
    EXPECT_EQ(recordLength(d), 0x1002u) << "a failed read keeps the record";
}

TEST_F(Plasmon, TrackWrittenWithItsVendorCommands)
{
    Dev_Plasmon* d = attachPlasmon("ReplyE2=00 00 00 00 00 00\n");
    EXPECT_EQ(d->getNextWritableAddress(4, 1, 1, 2), 0);
    EXPECT_EQ(entries(0xE2)[0].cdbBytes(), (Bytes{0xE2, 0, 2, 5, 0, 0, 0, 1, 6, 0}));
    ASSERT_EQ(d->writeTrack(0, 3, 1, 7, 0, 4, 0, 0, 0), 0);
    EXPECT_EQ(entries(0xE6)[0].cdbBytes(), (Bytes{0xE6, 0, 0, 0, 0, 0, 0x02, 0, 0, 7}));
    std::uint8_t* b = d->getTransferBuffer();
    for (int k = 0; k < 4; ++k)
        std::memset(b + k * 2048, k + 1, 2048);
    ASSERT_EQ(d->writeBlocks(0, 4, 0, 2048), 0) << d->getErrorText();
    const auto w = entries(0x2A);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].cdbBytes(), (Bytes{0x2A, 0, 0, 0, 0, 0, 0, 0, 4, 0}));
    ASSERT_EQ(d->closeTrack(0, 0, 1, 0, 0, 0), 0);
    // A refused fixation leaves the disc open: the write has failed.
    failWith(0xE9, 5, 0x2C, 1);
    EXPECT_NE(d->fixation(0, 1, 0, 1), 0);
    EXPECT_EQ(entries(0xE9).back().cdbBytes(), (Bytes{0xE9, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    ASSERT_EQ(d->fixation(0, 0, 0, 1), 0);
    ASSERT_EQ(d->readBlocks(0, 4, 2048), 0);
    EXPECT_EQ(d->getTransferBuffer()[3 * 2048], 4);

    EXPECT_EQ(d->ejectTray(), 0);
    EXPECT_EQ(entries(0xE7).back().cdbBytes(), (Bytes{0xE7, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(d->loadTray(), 0);
    EXPECT_EQ(entries(0xE7).back().cdb[8], 0);
}

} // namespace
