// The sector helpers of the recording paths: the clamp of the recorded sector type, user data
// widened to whole sectors in place, zero blocks written a blocking factor at a time, and the
// progress relay that maps one wait into its share of an operation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/ScsiBaseDevice.h"
#include "driver/ProgressRelay.h"
#include "driver/RecordingSectors.h"
#include "driver/SectorExpansion.h"
#include "tests/driver/RecordingDriveTest.h"

namespace {

using namespace recordingtest;
using RecordingSectors = RecordingDriveTest;

TEST(SectorTypeClamp, KeepsZeroToThreeAndMakesEverythingElseFive)
{
    const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {-1, 5}, {100, 5}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ClampSectorType(in), out) << in;
}

TEST_F(RecordingSectors, UserDataBecomesWholeSectorsInPlace)
{
    DriverContext* c = context();
    c->sectorLayout = 4;
    c->writeDataMode = 0;
    std::uint8_t* buffer = c->recorder->getTransferBuffer();
    constexpr std::uint32_t kCount = 5;
    std::memset(buffer, 0xEE, kCount * 2352 + 64);
    for (std::uint32_t i = 0; i < kCount; ++i)
        for (std::uint32_t b = 0; b < 2048; ++b)
            buffer[i * 2048 + b] = static_cast<std::uint8_t>(i * 31 + b * 7 + 1);

    ASSERT_EQ(ExpandSectorsTo2352(c, kCount, 2048), 2352u);
    for (std::uint32_t i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        const std::uint8_t* sector = buffer + i * 2352;
        EXPECT_EQ(std::vector<std::uint8_t>(sector, sector + 16), std::vector<std::uint8_t>(16, 0));
        bool same = true;
        for (std::uint32_t b = 0; b < 2048; ++b)
            same = same && sector[16 + b] == static_cast<std::uint8_t>(i * 31 + b * 7 + 1);
        EXPECT_TRUE(same);
        EXPECT_EQ(std::vector<std::uint8_t>(sector + 2064, sector + 2352), std::vector<std::uint8_t>(288, 0));
    }
    EXPECT_EQ(buffer[kCount * 2352], 0xEE);  // nothing written past the last sector
    EXPECT_EQ(ExpandSectorsTo2352(c, 0, 2048), 2352u);
}

TEST_F(RecordingSectors, EveryOtherStateLeavesTheBufferAlone)
{
    struct Case {
        std::int32_t layout, mode;
        std::uint32_t blockSize;
    };
    const Case cases[] = {{4, 0, 2352}, {4, 0, 2336}, {2, 0, 2048}, {0, 0, 2048}, {4, 1, 2048}, {4, 5, 2048}};
    DriverContext* c = context();
    std::uint8_t* buffer = c->recorder->getTransferBuffer();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.layout * 100 + k.mode * 10);
        c->sectorLayout = k.layout;
        c->writeDataMode = k.mode;
        std::memset(buffer, 0x77, 3 * 2352);
        EXPECT_EQ(ExpandSectorsTo2352(c, 3, k.blockSize), k.blockSize);
        EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 3 * 2352), std::vector<std::uint8_t>(3 * 2352, 0x77));
    }
}

// "Write" and the blocking factor of the test's own table: the writes it was asked for, each
// checked for zeros, and the buffer dirtied afterwards as an in-place encoding would.
struct WriteCall {
    std::uint32_t address, blocks, blockSize;
    bool zeros;
};
std::vector<WriteCall> g_writes;
std::uint32_t g_factor = 2;
int g_failAt = -1;
std::uint32_t fakeFactor(MediaObject*) { return g_factor; }
bool fakeWrite(MediaObject* object, std::uint32_t address, std::uint32_t blocks, std::uint32_t blockSize, bool)
{
    std::uint8_t* buffer = object->context->recorder->getTransferBuffer();
    bool zeros = true;
    for (std::uint32_t i = 0; i < blocks * blockSize; ++i)
        zeros = zeros && buffer[i] == 0;
    g_writes.push_back({address, blocks, blockSize, zeros});
    std::memset(buffer, 0xFF, 16);
    return static_cast<int>(g_writes.size()) - 1 != g_failAt;
}

TEST_F(RecordingSectors, ZeroBlocksGoOutOneBlockingFactorAtATime)
{
    MediaOpTable table{};
    table.getBlockingFactor = fakeFactor;
    table.write = fakeWrite;
    MediaObject object;
    object.table = &table;
    object.context = context();
    std::memset(context()->recorder->getTransferBuffer(), 0xAB, 16 * 2048);

    struct Case {
        const char* name;
        std::uint32_t factor;
        std::int64_t start, end;
        int failAt;
        bool result;
        std::vector<std::uint32_t> addresses;
    };
    const std::vector<Case> cases = {
        {"to the end and past it by whole factors", 16, 100, 140, -1, true, {100, 116, 132}},
        {"one block a write", 1, 7, 10, -1, true, {7, 8, 9}},
        {"nothing to fill", 16, 50, 50, -1, true, {}},
        {"stops at the first failed write", 2, 0, 10, 1, false, {0, 2}},
        {"no blocking factor", 0, 0, 10, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_writes.clear();
        g_factor = c.factor;
        g_failAt = c.failAt;
        EXPECT_EQ(WriteZeroBlocks(&object, c.start, c.end), c.result);
        std::vector<std::uint32_t> addresses;
        for (const WriteCall& w : g_writes) {
            addresses.push_back(w.address);
            EXPECT_EQ(w.blocks, c.factor);
            EXPECT_EQ(w.blockSize, 2048u);
            EXPECT_TRUE(w.zeros);
        }
        EXPECT_EQ(addresses, c.addresses);
    }
}

struct Forwarded {
    void* argument;
    double value;
};
std::vector<Forwarded> g_forwarded;
void forward(void* argument, double value) { g_forwarded.push_back({argument, value}); }

TEST(ProgressRelayTest, MapsAPhaseIntoItsShareAndPassesUnknownProgressOn)
{
    int user = 0;
    ProgressRelay second{50.0, 0.5, &user, forward};
    for (double p : {0.0, 40.0, 100.0, -1.0})
        ForwardScaledProgress(&second, p);
    ASSERT_EQ(g_forwarded.size(), 4u);
    EXPECT_EQ(g_forwarded[0].value, 50.0);
    EXPECT_EQ(g_forwarded[1].value, 70.0);
    EXPECT_EQ(g_forwarded[2].value, 100.0);
    EXPECT_EQ(g_forwarded[3].value, -1.0);
    EXPECT_EQ(g_forwarded[1].argument, &user);

    // A relay into a relay: the inner phase's 0-100 lands in the outer phase's range.
    g_forwarded.clear();
    ProgressRelay inner{20.0, 0.3, &second, ForwardScaledProgress};
    ForwardScaledProgress(&inner, 100.0);
    ASSERT_EQ(g_forwarded.size(), 1u);
    EXPECT_DOUBLE_EQ(g_forwarded[0].value, 50.0 + 0.5 * 50.0);

    ProgressRelay silent{0, 1, nullptr, nullptr};
    ForwardScaledProgress(&silent, 10.0);  // no callback: nothing happens
}

} // namespace
