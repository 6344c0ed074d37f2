// The BD-RE table against a virtual BD-RE: its one format entry from the full format the drive
// lists, formatting, the capacity, the capabilities and the area's state, and the erase of a
// disc holding data through the table's own slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "device/DriverCommand.h"
#include "orbx/IRAAreaFormat.h"
#include "driver/BdReOps.h"
#include "driver/DvdPlusRwOps.h"
#include "driver/MediaDriver.h"
#include "driver/OperationAlternatives.h"
#include "driver/RACaps.h"
#include "driver/TrackState.h"
#include "tests/driver/RecordingDriveTest.h"

namespace {

using namespace recordingtest;

constexpr std::uint32_t kBlock = 2048;
constexpr std::uint32_t kDiscBlocks = 11'826'176;  // 00 B4 74 00

Bytes capacities(std::uint32_t current, std::uint8_t descriptorType, const std::vector<Bytes>& formattable)
{
    Bytes b = {0, 0, 0, static_cast<std::uint8_t>(8 * (1 + formattable.size())), std::uint8_t(current >> 24),
               std::uint8_t(current >> 16), std::uint8_t(current >> 8), std::uint8_t(current), descriptorType,
               0, 0x08, 0x00};
    for (const Bytes& d : formattable)
        b.insert(b.end(), d.begin(), d.end());
    return b;
}

class BdRe : public RecordingDriveTest {
protected:
    void SetUp() override
    {
        RecordingDriveTest::SetUp();
    }
    ::testing::AssertionResult loadDisc(std::uint32_t blocks, const std::string& section)
    {
        auto loaded = load({"Medium=BD-RE\nCapacity=" + std::to_string(blocks) + "\n" + section});
        if (!loaded)
            return loaded;
        BindDriverContext(context(), &kMmcDvdDriver);
        return ::testing::AssertionSuccess();
    }
    MediaObject* object() { return media(kBdRe); }
    const MediaOpTable& ops() { return *object()->table; }
    std::uint8_t* transferBuffer() { return context()->recorder->getTransferBuffer(); }
    Bytes readBlocks(std::uint32_t lba, std::uint32_t blocks)
    {
        const std::uint8_t cdb[10] = {0x28, 0, std::uint8_t(lba >> 24), std::uint8_t(lba >> 16),
                                      std::uint8_t(lba >> 8), std::uint8_t(lba), 0, 0, std::uint8_t(blocks), 0};
        EXPECT_TRUE(ExecuteDriverCommand(context(), 10, cdb, blocks * kBlock, 0, 0, true));
        return Bytes(transferBuffer(), transferBuffer() + blocks * kBlock);
    }
    // Data over the disc's first blocks, as a used disc has.
    void fillDisc(std::uint32_t blocks)
    {
        std::memset(transferBuffer(), 0xEE, 32 * kBlock);
        for (std::uint32_t lba = 0; lba < blocks; lba += 32)
            ASSERT_TRUE(ops().write(object(), lba, std::min(32u, blocks - lba), kBlock, false));
        bus.clearLog();
    }
    // The WRITE(10) commands of the log as (lba, blocks).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes()
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
        for (const Bytes& cdb : cdbsOf(0x2A))
            all.push_back({std::uint32_t(cdb[2]) << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5],
                           std::uint32_t(cdb[7]) << 8 | cdb[8]});
        return all;
    }
    std::uint32_t writtenEnd()
    {
        std::uint32_t next = 0;
        for (const auto& [lba, blocks] : writes()) {
            EXPECT_EQ(lba, next);
            next = lba + blocks;
        }
        return next;
    }
};

TEST_F(BdRe, TableHoldsTheDiscsOperationsAtTheirPositions)
{
    MediaDriver record{};
    for (MediaOpTable*& each : record.tables)
        each = const_cast<MediaOpTable*>(&media_tables::BdReOps);
    const struct {
        const char* operation;
        int position;
    } positions[] = {{"GetCapacity", 6}, {"EnumFormats", 6}, {"FormatRATrack", 4}, {"GetRACaps", 4},
                     {"ReadTrackState", 6}, {"OpenRATrack", 0}, {"CloseRASession", 2}, {"EraseDisc", 7}};
    for (const auto& p : positions)
        EXPECT_EQ(AlternativePosition(record, *FindOperationAlternatives(p.operation), kBdRe), p.position)
            << p.operation;
}

TEST_F(BdRe, FormatsAreTheOneFullFormatTheDriveLists)
{
    // The virtual drive lists 00h, 30h and 31h, all of the disc's blocks.
    ASSERT_TRUE(loadDisc(kDiscBlocks, "Status=blank\n"));
    auto formats = orbx::Ref<orbx::IEnum>::adopt(ops().enumFormats(object(), 1));
    ASSERT_TRUE(formats);
    auto entry = orbx::Ref<orbx::IRAAreaFormat>::adopt(
        static_cast<orbx::IRAAreaFormat*>(formats->Next(orbx::iid::RAAreaFormat)));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(formats->HasMore());
    EXPECT_EQ((std::vector<std::uint64_t>{entry->GetKind(), entry->GetVariant(), entry->GetBlockSize(),
                                          entry->GetBlockingFactor(), entry->GetBlockCount(),
                                          entry->GetFirstRangeStart(), entry->GetFirstRangeLength(),
                                          entry->GetSecondRangeStart(), entry->GetSecondRangeLength()}),
              (std::vector<std::uint64_t>{1, 0, 2048, 32, kDiscBlocks, 0, kDiscBlocks, kDiscBlocks, 0}));
    // The largest entry is the capacity of a disc that takes data...
    EXPECT_EQ(ops().getCapacity(object()), std::int32_t(kDiscBlocks));

    // ... and a drive that lists no full format has none.
    const Bytes spare = {0x00, 0xB4, 0x74, 0x00, 0x30 << 2, 0, 0, 0};
    ASSERT_TRUE(answer(0x23, capacities(kDiscBlocks, 1, {spare})));
    EXPECT_EQ(ops().enumFormats(object(), 1), nullptr);
    EXPECT_EQ(ops().getCapacity(object()), 0);
    Bytes descriptor(8, 0);
    EXPECT_FALSE(FindFormatDescriptor(capacities(kDiscBlocks, 1, {}), 0, descriptor.data()));
    EXPECT_TRUE(FindFormatDescriptor(capacities(kDiscBlocks, 1, {spare}), 0x30, descriptor.data()));
    EXPECT_EQ(descriptor, spare);
}

TEST_F(BdRe, CompleteDiscHasNoCapacityWithoutAskingForFormats)
{
    ASSERT_TRUE(loadDisc(kDiscBlocks, "Formatted=1\nStatus=complete\n"));
    EXPECT_EQ(ops().getCapacity(object()), 0);
    EXPECT_TRUE(cdbsOf(0x23).empty());
    EXPECT_FALSE(cdbsOf(0x51).empty());
}

TEST_F(BdRe, FormattingSendsTheListedFullFormatAndWaits)
{
    ASSERT_TRUE(loadDisc(4096, "Status=blank\nImmediatePolls=2\n"));
    EXPECT_TRUE(ops().formatRaTrack(object(), 1, nullptr, recordPercent, nullptr));
    ASSERT_EQ(cdbsOf(0x04), (std::vector<Bytes>{{0x04, 0x11, 0, 0, 0, 0}}));
    const int format = [&] {
        const auto entries = log();
        return int(std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.opcode == 0x04; }) -
                   entries.begin());
    }();
    Bytes list = bus.logDataOut(format);
    list.resize(12);
    EXPECT_EQ(list, (Bytes{0, 0x82, 0, 8, 0x00, 0x00, 0x10, 0x00, 0x00, 0, 0, 0}));
    EXPECT_FALSE(g_percents.empty());
    TrackState state;
    ASSERT_TRUE(ops().readTrackState(object(), 1, &state));
    EXPECT_EQ(state.flags[4], 1);

    // A current descriptor of type 0 names nothing to format.
    bus.clearLog();
    ASSERT_TRUE(answer(0x23, capacities(4096, 0, {{0x00, 0x00, 0x10, 0x00, 0x00, 0, 0, 0}})));
    EXPECT_FALSE(ops().formatRaTrack(object(), 1, nullptr, nullptr, nullptr));
    EXPECT_TRUE(cdbsOf(0x04).empty());
}

TEST_F(BdRe, TrackStateAndCapabilitiesFollowTheDisc)
{
    struct Case {
        const char* name;
        const char* disc;
        Bytes injected;  // READ FORMAT CAPACITIES, empty: the drive's own
        bool result;
        std::int64_t size;
        int usable;
    };
    const std::vector<Case> cases = {
        {"formatted", "Formatted=1\n", {}, true, 4096, 1},
        {"unformatted", "Status=blank\n", {}, true, 4096, 0},
        {"no medium (type 3) counts as formatted", "Status=blank\n", capacities(1000, 3, {}), true, 1000, 1},
        {"type 0", "Status=blank\n", capacities(1000, 0, {}), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadDisc(4096, c.disc));
        if (!c.injected.empty()) {
            ASSERT_TRUE(answer(0x23, c.injected));
        }
        TrackState state;
        std::memset(static_cast<void*>(&state), 0xCC, sizeof state);
        EXPECT_EQ(ops().readTrackState(object(), 1, &state), c.result);
        EXPECT_EQ(state.blockSize, 2048);
        EXPECT_EQ(state.size, c.size);
        EXPECT_EQ(state.used, c.size);
        EXPECT_EQ(std::vector<int>(state.flags, state.flags + 7),
                  (std::vector<int>{0, 0, 0, c.usable, c.usable, c.usable, c.usable}));
        bus.setReply(0, 0, 0x23, nullptr, -1);
    }
    // Another area: false, the record untouched, nothing asked.
    bus.clearLog();
    TrackState untouched;
    std::memset(static_cast<void*>(&untouched), 0xCC, sizeof untouched);
    EXPECT_FALSE(ops().readTrackState(object(), 2, &untouched));
    EXPECT_EQ(untouched.blockSize, std::int64_t(0xCCCCCCCCCCCCCCCCull));
    EXPECT_TRUE(cdbs().empty());

    RACaps caps;
    std::memset(static_cast<void*>(&caps), 0xCC, sizeof caps);
    EXPECT_TRUE(ops().getRaCaps(object(), &caps));
    EXPECT_EQ((std::vector<int>{caps.read, caps.write, caps.verify, caps.writeAndVerify,
                                caps.flushAfterWriteBeforeRead}),
              (std::vector<int>{1, 1, 1, 1, 0}));
    ASSERT_TRUE(load({"Medium=BD-ROM\nProfiles=0040\n"}));
    BindDriverContext(context(), &kMmcDvdDriver);
    EXPECT_TRUE(ops().getRaCaps(object(), &caps));
    EXPECT_EQ((std::vector<int>{caps.read, caps.write, caps.verify, caps.writeAndVerify}),
              (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(BdRe, QuickEraseWritesTheEmptyVolumeOverTheData)
{
    ASSERT_TRUE(loadDisc(4096, "Formatted=1\n"));
    fillDisc(600);
    ASSERT_TRUE(ops().eraseDisc(object(), true, recordPercent, nullptr));
    EXPECT_EQ(writtenEnd(), 512u);
    EXPECT_TRUE(cdbsOf(0x04).empty());
    const std::uint32_t chunk = ops().queryMaxTransferLength(object()) / kBlock;
    for (const auto& [lba, blocks] : writes())
        EXPECT_LE(blocks, chunk);
    // The writing of the volume's 512 blocks has the first 70 per cent; the session close of
    // BD-RE has nothing to report, and the erase ends at 100 all the same.
    ASSERT_GE(g_percents.size(), 2u);
    EXPECT_DOUBLE_EQ(g_percents[g_percents.size() - 2], 70.0);
    EXPECT_DOUBLE_EQ(g_percents.back(), 100.0);
    EXPECT_TRUE(std::is_sorted(g_percents.begin(), g_percents.end()));

    const Bytes primary = readBlocks(16, 1);
    EXPECT_EQ(std::string(primary.begin() + 40, primary.begin() + 51), "EMPTY MEDIA");
    EXPECT_EQ(readBlocks(511, 1), Bytes(kBlock, 0));
    EXPECT_EQ(readBlocks(512, 1), Bytes(kBlock, 0xEE));
}

TEST_F(BdRe, FullEraseFormatsThenWritesTheEmptyVolume)
{
    ASSERT_TRUE(loadDisc(4096, "Formatted=1\nImmediatePolls=3\n"));
    fillDisc(600);
    ASSERT_TRUE(ops().eraseDisc(object(), false, recordPercent, nullptr));
    EXPECT_EQ(cdbsOf(0x04).size(), 1u);
    EXPECT_EQ(writtenEnd(), 512u);
    // The format's wait in 0 to 90, the writing in 90 to 97, then the end at 100.
    const auto writing = std::find_if(g_percents.begin(), g_percents.end(), [](double p) { return p > 90; });
    ASSERT_NE(writing, g_percents.begin());
    ASSERT_NE(writing, g_percents.end());
    for (auto p = g_percents.begin(); p != writing; ++p)
        EXPECT_LE(*p, 90) << *p;  // negative while the drive reports no progress
    for (auto p = writing; p + 1 < g_percents.end(); ++p)
        EXPECT_TRUE(*p > 90 && *p <= 97) << *p;
    EXPECT_DOUBLE_EQ(g_percents[g_percents.size() - 2], 97.0);
    EXPECT_DOUBLE_EQ(g_percents.back(), 100.0);
    EXPECT_EQ(readBlocks(520, 1), Bytes(kBlock, 0));  // the format emptied what the volume leaves
}

TEST_F(BdRe, EraseOfADiscSmallerThanTheEmptyVolumeStopsAtItsEnd)
{
    ASSERT_TRUE(loadDisc(300, "Formatted=1\n"));
    fillDisc(300);
    ASSERT_TRUE(ops().eraseDisc(object(), true, nullptr, nullptr));
    EXPECT_EQ(writtenEnd(), 300u);
}

} // namespace

namespace {

// The medium after a quick erase through the BD-RE table, saved for isoinfo on the Linux side
// (check_erased_disc.sh).
class ErasedDiscPair : public BdRe {};

TEST_F(ErasedDiscPair, SavesTheStartOfAQuicklyErasedDisc)
{
    const char* out = std::getenv("ORBX_ERASED_DISC_OUT");
    if (!out)
        GTEST_SKIP() << "ORBX_ERASED_DISC_OUT not set: run through ctest";
    ASSERT_TRUE(loadDisc(4096, "Formatted=1\n"));
    fillDisc(600);
    ASSERT_TRUE(ops().eraseDisc(object(), true, nullptr, nullptr)) << ::testing::PrintToString(messages.texts);
    std::FILE* file = std::fopen(out, "wb");
    ASSERT_NE(file, nullptr) << out;
    for (std::uint32_t lba = 0; lba < 512; lba += 32) {
        const Bytes blocks = readBlocks(lba, 32);
        EXPECT_EQ(std::fwrite(blocks.data(), 1, blocks.size(), file), blocks.size());
    }
    std::fclose(file);
}

} // namespace
