// The random-access operations that the overwritable discs share, against a virtual BD-RE:
// VERIFY's byte check, and the erase by formatting and by overwriting with their commands,
// the blocks they write and the progress they report. The disc-specific slots the erase
// calls (formats, track state, open and session close) are the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/CEnumInterfaceCollHolder.h"
#include "device/CRAAreaFormat.h"
#include "device/DriverCommand.h"
#include "driver/MediaDriver.h"
#include "driver/RandomAccessOps.h"
#include "driver/TrackState.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

constexpr std::uint32_t kBlock = 2048;

struct FormatEntry {
    std::uint8_t kind;
    std::uint8_t variant;
    // Serves as a label: the entries of a case carry different counts, so the recorded list tells
    // which one was taken.
    std::uint64_t blocks;  // names the entry in the test
};

// What the test's own slots answer and what they were asked.
struct Slots {
    std::vector<FormatEntry> formats;
    std::vector<std::uint64_t> formatted;  // block counts of the entries "FormatRATrack" got
    // The track size readTrackState reports, which limits how far a full overwrite may go.
    std::int64_t areaSize = 4096;
    int sessionCloses = 0;
    bool closeFails = false;
    std::vector<double> percents;
};
// Global because the table slots are plain function pointers, which cannot carry a test's own
// state. SetUp replaces it, so nothing is carried from one test to the next.
Slots g_slots;

// Without formats this returns an empty enumeration and not null. An operation that is missing
// altogether is a separate case, tested by emptying the slot.
orbx::IEnum* enumFormats(MediaObject*, std::int32_t)
{
    using List = std::vector<orbx::IInterface*>;
    List entries;
    for (const FormatEntry& f : g_slots.formats)
        entries.push_back(new orbx::CRAAreaFormat(f.kind, f.variant, kBlock, 32, f.blocks, 0, f.blocks, 0, 0));
    return new orbx::CEnumInterfaceCollHolder<List>(std::move(entries));
}

// Each wait reports its start, middle and end.
void runWait(MediaProgress progress, void* argument)
{
    // progress is called without a null check. The erase must therefore pass a function of its own
    // even when its caller gave none, as several tests below do.
    for (double p : {0.0, 50.0, 100.0})
        progress(argument, p);
}

bool formatRaTrack(MediaObject*, std::int32_t, orbx::IRAAreaFormat* format, MediaProgress progress, void* argument)
{
    g_slots.formatted.push_back(format->GetBlockCount());
    runWait(progress, argument);
    return true;
}

bool closeRaSession(MediaObject*, std::int32_t, MediaProgress progress, void* argument)
{
    // Counted before the result is decided, so a close that fails is counted too.
    ++g_slots.sessionCloses;
    runWait(progress, argument);
    return !g_slots.closeFails;
}

bool readTrackState(MediaObject*, std::int32_t, TrackState* state)
{
    *state = TrackState{};
    // Only the size is given; the rest of the state keeps its default values.
    state->size = g_slots.areaSize;
    return true;
}

bool openRaTrack(MediaObject*, std::int32_t, std::uint32_t, std::uint32_t) { return true; }

void recordPercent(void*, double percent) { g_slots.percents.push_back(percent); }

class RandomAccess : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        g_slots = Slots{};
        ASSERT_TRUE(load({"Medium=BD-RE\nFormatted=1\nStatus=complete\nCapacity=4096\n"}));
        // A copy by value, so that replacing slots leaves the static table alone. Write, verify
        // and the other slots not named below remain the real ones.
        table = media_tables::BdReOps;
        table.enumFormats = enumFormats;
        table.formatRaTrack = formatRaTrack;
        table.closeRaSession = closeRaSession;
        table.readTrackState = readTrackState;
        table.openRaTrack = openRaTrack;
        // Comes after load, as the object belongs to the context of the loaded medium. A test that
        // loads another medium has to set the pointer again.
        object()->table = &table;
    }
    MediaObject* object() { return media(kBdRe); }
    std::uint8_t* transferBuffer() { return context()->recorder->getTransferBuffer(); }
    Bytes readBlocks(std::uint32_t lba, std::uint32_t blocks)
    {
        // READ(10) with the address in big-endian order: 500 is 0x1F4 and becomes 0, 0, 1, 0xF4.
        // The block count fills just the low byte, so at most 255 blocks can be asked for.
        const std::uint8_t cdb[10] = {0x28, 0, std::uint8_t(lba >> 24), std::uint8_t(lba >> 16),
                                      std::uint8_t(lba >> 8), std::uint8_t(lba), 0, 0, std::uint8_t(blocks), 0};
        EXPECT_TRUE(ExecuteDriverCommand(context(), 10, cdb, blocks * kBlock, 0, 0, true));
        // Copied out, because the next command may overwrite the transfer buffer.
        return Bytes(transferBuffer(), transferBuffer() + blocks * kBlock);
    }
    // The WRITE(10) commands of the log as (lba, blocks).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes()
    {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> all;
        // Both fields are big-endian, so the address bytes 0, 0, 2, 0 stand for block 512.
        for (const Bytes& cdb : cdbsOf(0x2A))
            all.push_back({std::uint32_t(cdb[2]) << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5],
                           std::uint32_t(cdb[7]) << 8 | cdb[8]});
        return all;
    }
    int scsiErrorReports() const
    {
        int n = 0;
        // The comparison adds 0 or 1, so a text counts once however often the word occurs in it.
        for (const std::string& text : messages.texts)
            n += text.find("SCSI_ERROR") != std::string::npos;
        return n;
    }

    // A member and not a local of SetUp, since the media object points at it for the whole test.
    MediaOpTable table{};
};

TEST_F(RandomAccess, TablesHoldTheSharedOperations)
{
    for (const MediaOpTable* t : {&media_tables::DvdRamOps, &media_tables::DvdPlusRwOps, &media_tables::BdReOps,
                                  &media_tables::DvdMinusRwOps, &media_tables::DvdMinusRwRoOps}) {
        EXPECT_EQ(t->verify, VerifyMMC10);
        EXPECT_EQ(t->flushRaTrack, FlushRATrackRecorder);
        // Which function it is stays open here; the write loop below shows what it sends for
        // BD-RE.
        EXPECT_NE(t->writeAndVerify, nullptr);
    }
    EXPECT_EQ(media_tables::BdReOps.eraseDisc, EraseOverwritableDisc);
    EXPECT_EQ(media_tables::DvdPlusRwOps.eraseDisc, EraseByFormattingOnly);
    // The block write loop with WRITE AND VERIFY(10).
    std::memset(transferBuffer(), 0x11, 4 * kBlock);
    EXPECT_TRUE(object()->table->writeAndVerify(object(), 8, 4, kBlock));
    // Address 8 and count 4 appear in bytes 5 and 8, and the four blocks go out in a single
    // command.
    EXPECT_EQ(cdbsOf(0x2E), (std::vector<Bytes>{{0x2E, 0, 0, 0, 0, 8, 0, 0, 4, 0}}));
    EXPECT_TRUE(cdbsOf(0x2A).empty());
    // Closing the track is the flush alone: blocks the drive could not flush fail the close.
    struct Case {
        std::uint8_t key, asc;
        std::uint32_t failures;  // of the ATAPI class's two SYNCHRONIZE CACHE commands
        bool closed;
    };
    // With one failure the second command succeeds and the track counts as closed. With two
    // failures none succeeds and the close fails, whichever sense key was given.
    for (const Case& c : {Case{0, 0, 0, true}, Case{3, 0x0C, 1, true}, Case{3, 0x0C, 2, false},
                          Case{4, 0x08, 2, false}}) {
        bus.clearFaults();
        // The log is emptied per case, because the check below expects exactly two commands, and
        // those are sent even when the first one succeeds.
        bus.clearLog();
        if (c.failures)
            fail(0x35, FaultKind::Sense, c.key, c.asc, 0, c.failures);
        EXPECT_EQ(CloseRATrackFlush(object(), 1), c.closed) << int(c.key) << " x" << c.failures;
        EXPECT_EQ(cdbsOf(0x35), (std::vector<Bytes>(2, Bytes{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    }
    bus.clearFaults();
}

TEST_F(RandomAccess, VerifySendsTheBlocksForAByteCheck)
{
    Bytes data(8 * kBlock);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + i / kBlock);
    std::memcpy(transferBuffer(), data.data(), data.size());
    ASSERT_TRUE(object()->table->write(object(), 100, 8, kBlock, false));

    bus.clearLog();
    // The data is laid out anew because VERIFY sends it from the same transfer buffer that earlier
    // commands use. Clearing the log first makes the VERIFY data entry 0.
    std::memcpy(transferBuffer(), data.data(), data.size());
    EXPECT_TRUE(VerifyMMC10(object(), 100, 8, kBlock));
    // 0x02 in byte 1 is the byte check: the drive compares the blocks it is sent with those on the
    // disc. Without it no data would go out.
    ASSERT_EQ(cdbsOf(0x2F), (std::vector<Bytes>{{0x2F, 0x02, 0, 0, 0, 100, 0, 0, 8, 0}}));
    // Compares the first 4096 bytes, two of the eight blocks sent.
    EXPECT_EQ(bus.logDataOut(0), Bytes(data.begin(), data.begin() + 4096));

    // One block changes on the disc behind the area's back: it still reads, but no longer
    // matches what the area wrote.
    std::memset(transferBuffer(), 0x5A, kBlock);
    // Block 103 is the fourth of the range 100 to 107. The command is sent directly and not
    // through the table's write.
    const std::uint8_t write[10] = {0x2A, 0, 0, 0, 0, 103, 0, 0, 1, 0};
    ASSERT_TRUE(ExecuteDriverCommand(context(), 10, write, kBlock, 1, 0, true));
    // Drops what was reported so far, so that the counts below belong to the failing VERIFY alone.
    messages.clear();
    std::memcpy(transferBuffer(), data.data(), data.size());
    EXPECT_FALSE(VerifyMMC10(object(), 100, 8, kBlock));
    EXPECT_EQ(messages.countOf(59), 2);
    EXPECT_EQ(scsiErrorReports(), 1);
    EXPECT_NE(messages.texts.back().find("MISCOMPARE"), std::string::npos) << messages.texts.back();
    // The blocks around the changed one still compare.
    std::memcpy(transferBuffer(), data.data(), 3 * kBlock);
    // Covers blocks 100 to 102 and ends just before the changed one.
    EXPECT_TRUE(VerifyMMC10(object(), 100, 3, kBlock));
}

TEST_F(RandomAccess, FormattingTakesTheFirstFullOrOtherEntryThatStartsAFormat)
{
    struct Case {
        const char* name;
        std::vector<FormatEntry> formats;
        bool quick;
        std::vector<std::uint64_t> formatted;
    };
    // An entry counts only with variant 0. In the second case {1, 1, 10} is passed over for its
    // variant, {2, 0, 20} is taken and {1, 0, 30} is not reached. A quick erase also passes over
    // kind 0, so the third case ends at {3, 0, 30}.
    const std::vector<Case> cases = {
        {"full: the first kind 0", {{1, 0, 10}, {0, 0, 20}, {0, 0, 30}}, false, {20}},
        {"full without kind 0: the first other", {{1, 1, 10}, {2, 0, 20}, {1, 0, 30}}, false, {20}},
        {"quick: the first other", {{0, 0, 10}, {1, 1, 20}, {3, 0, 30}}, true, {30}},
        {"quick with kind 0 alone", {{0, 0, 10}}, true, {}},
        {"continuing entries only", {{0, 1, 10}, {1, 2, 20}}, false, {}},
        {"no entries", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The slots keep what they recorded, so without this reset the list of formatted entries
        // would grow from case to case.
        g_slots = Slots{};
        g_slots.formats = c.formats;
        bus.clearLog();
        EXPECT_EQ(EraseByFormatting(object(), c.quick, nullptr, nullptr, false), !c.formatted.empty());
        EXPECT_EQ(g_slots.formatted, c.formatted);
        // One READ DISC INFORMATION goes with a format that was started. When no entry qualifies,
        // none is sent.
        EXPECT_EQ(cdbsOf(0x51).size(), c.formatted.size());
    }
    // The object points at this member, so the change takes effect at once. A missing operation
    // must give a plain failure.
    table.enumFormats = nullptr;
    EXPECT_FALSE(EraseByFormatting(object(), false, nullptr, nullptr, false));
}

TEST_F(RandomAccess, FormattingWithSessionCloseSharesTheProgress)
{
    g_slots.formats = {{0, 0, 4096}};
    EXPECT_TRUE(EraseByFormattingAndClose(object(), false, recordPercent, nullptr));
    // Format and close have one half each. Reports of 0, 50 and 100 become 0, 25, 50 for the first
    // and 50, 75, 100 for the second, which is why 50 appears twice.
    EXPECT_EQ(g_slots.percents, (std::vector<double>{0, 25, 50, 50, 75, 100}));
    EXPECT_EQ(g_slots.sessionCloses, 1);

    // A failed close counts only while the background format runs: this disc's has ended.
    g_slots.closeFails = true;
    EXPECT_TRUE(EraseByFormattingAndClose(object(), false, nullptr, nullptr));
}

TEST_F(RandomAccess, OverwritingWritesTheEmptyVolumeFromBlockZero)
{
    // Data where the volume goes, and beyond it.
    std::memset(transferBuffer(), 0xEE, 32 * kBlock);
    // Blocks 0, 16 and 500 lie inside the 512-block volume, and 512 is the first one behind it.
    // The markers show at the end what was overwritten and what was kept.
    for (std::uint32_t lba : {0u, 16u, 500u, 512u})
        ASSERT_TRUE(object()->table->write(object(), lba, 1, kBlock, false));
    // Removes the marker writes, which writes() would otherwise count as the erase's own.
    bus.clearLog();

    ASSERT_TRUE(EraseOverwritableDisc(object(), true, recordPercent, nullptr));
    const std::uint32_t chunk = object()->table->queryMaxTransferLength(object()) / kBlock;
    std::uint32_t next = 0;
    for (const auto& [lba, blocks] : writes()) {
        // The next write has to start where the last one ended, so a gap or an overlap fails here.
        // The split into commands is free as long as a command stays within the largest transfer.
        EXPECT_EQ(lba, next);
        EXPECT_LE(blocks, chunk);
        next += blocks;
    }
    EXPECT_EQ(next, 512u);
    EXPECT_EQ(g_slots.sessionCloses, 1);
    // At least one report from the writing and three from the closing. The iterator arithmetic
    // below needs them.
    ASSERT_GE(g_slots.percents.size(), 4u);
    const std::vector<double> closing(g_slots.percents.end() - 3, g_slots.percents.end());
    // The closing has the last 30: its 0, 50 and 100 become 70, 85 and 100.
    EXPECT_EQ(closing, (std::vector<double>{70, 85, 100}));
    // The writing's 70 go by the volume's 512 blocks, not by the 4096 of the disc.
    for (std::size_t i = 0; i + 3 < g_slots.percents.size(); ++i) {
        EXPECT_GT(g_slots.percents[i], i ? g_slots.percents[i - 1] : 0.0);
        EXPECT_LE(g_slots.percents[i], 70.0);
    }
    // The last write reaches the full 70, and the closing then begins by reporting 70 again.
    EXPECT_DOUBLE_EQ(g_slots.percents[g_slots.percents.size() - 4], 70.0);

    const Bytes primary = readBlocks(16, 1);
    // Block 16 holds the primary volume descriptor of ISO 9660, whose volume identifier starts at
    // byte 40. The 11 characters of the name end before byte 51.
    EXPECT_EQ(std::string(primary.begin() + 40, primary.begin() + 51), "EMPTY MEDIA");
    // A block of the volume without content is written as zeros, so the 0xEE is gone. Block 512 is
    // outside and keeps it.
    EXPECT_EQ(readBlocks(500, 1), Bytes(kBlock, 0));
    EXPECT_EQ(readBlocks(512, 1), Bytes(kBlock, 0xEE));
}

TEST_F(RandomAccess, FullEraseFormatsThenOverwritesInItsShares)
{
    g_slots.formats = {{0, 0, 4096}};
    g_slots.areaSize = 512;
    ASSERT_TRUE(EraseOverwritableDisc(object(), false, recordPercent, nullptr));
    EXPECT_EQ(g_slots.formatted, (std::vector<std::uint64_t>{4096}));
    const std::vector<double>& p = g_slots.percents;
    ASSERT_GE(p.size(), 7u);
    // Formatting has the first 90 of a full erase, so its 0, 50 and 100 become 0, 45 and 90.
    EXPECT_EQ(std::vector<double>(p.begin(), p.begin() + 3), (std::vector<double>{0, 45, 90}));
    // The remaining 10 are split 70 to 30 between writing and closing. Writing ends at 90 + 7 =
    // 97, and closing reports 97, 98.5 and 100.
    EXPECT_DOUBLE_EQ(p[p.size() - 4], 97.0);  // the last block written
    EXPECT_EQ(std::vector<double>(p.end() - 3, p.end()), (std::vector<double>{97, 98.5, 100}));
    // Leaves out the three reports of the format and the last four. What remains comes from writes
    // before the last, and there may be none if one command covers the area.
    for (std::size_t i = 3; i + 4 < p.size(); ++i)
        EXPECT_TRUE(p[i] > 90 && p[i] < 97) << p[i];
}

TEST_F(RandomAccess, OverwritingStaysInsideTheAreaAndLeavesAnEmptyDiscAlone)
{
    // Smaller than the 512-block volume, so the end has to come from the area and not from the
    // volume.
    g_slots.areaSize = 100;
    ASSERT_TRUE(EraseByOverwriting(object(), false, recordPercent, nullptr));
    std::uint32_t end = 0;
    for (const auto& [lba, blocks] : writes())
        end = std::max(end, lba + blocks);
    EXPECT_EQ(end, 100u);

    ASSERT_TRUE(load({"Medium=BD-RE\nStatus=blank\nCapacity=4096\n"}));
    // Loading a medium binds the object anew, so the test's table has to be put back before the
    // erase.
    object()->table = &table;
    g_slots = Slots{};
    EXPECT_TRUE(EraseByOverwriting(object(), false, recordPercent, nullptr));
    // The single command is READ DISC INFORMATION. It shows a blank disc, and the erase then
    // succeeds without writing or closing.
    EXPECT_EQ(cdbs().size(), 1u);
    EXPECT_EQ(cdbsOf(0x51).size(), 1u);
    EXPECT_EQ(g_slots.sessionCloses, 0);
}

TEST_F(RandomAccess, OverwritingStopsAtAFailedWriteAndStillCloses)
{
    // The fault is set for many more commands than the two writes expected below, so going on
    // after the failure would show up as further writes in the log.
    fail(0x2A, FaultKind::Sense, 3, 0x0C, 0x00, 1000, 1);
    EXPECT_FALSE(EraseByOverwriting(object(), false, nullptr, nullptr));
    EXPECT_EQ(writes().size(), 2u);
    // The close runs although the writing failed, and its success must not hide that failure: the
    // erase has already returned false.
    EXPECT_EQ(g_slots.sessionCloses, 1);
}

} // namespace
