// The DVD-RAM slots against virtual drives: the area's state from the Random Writable feature,
// the full-format entry and formatting, the capabilities, the capacity, the simple sequential
// slots and the erase through the table's own slots.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "orbx/IEnum.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "device/CRAAreaFormat.h"
#include "orbx/IRAAreaFormat.h"
#include "driver/DvdRamRecording.h"
#include "driver/OperationAlternatives.h"
#include "driver/RACaps.h"
#include "driver/RandomAccessOps.h"
#include "driver/TrackState.h"
#include "orbx/WriterCaps.h"
#include "tests/driver/RecordingDriveTest.h"

namespace {

using devtest::Bytes;

// The opcodes double as keys: answer and refuse use them to pick the command to tamper with, and
// cdbsOf and sent to filter the log.
constexpr int kFormatUnit = 0x04, kReadFormatCapacities = 0x23, kReadTrackInformation = 0x52,
              kSynchronizeCache = 0x35, kModeSelect10 = 0x55, kWrite10 = 0x2A;
// 2236704 is 0x222120, so this constant, the Capacity line of kFormattedRam and the bytes 0x22,
// 0x21, 0x20 in the capacity replies below must change together.
constexpr std::uint32_t kRamBlocks = 2236704;

// Tests append further lines such as "Features=" or "Profiles=", so the text has to end with a
// newline.
const std::string kFormattedRam =
    "Medium=DVD-RAM\nFormatted=1\nStatus=complete\nImmediatePolls=0\nCapacity=2236704\n";

// A plain copy of one format object, so that whole lists compare with ==. The field order is that
// of the braces in entries() and in the expected values.
struct Entry {
    std::uint8_t kind, variant;
    std::uint64_t blockSize, blockingFactor, blocks, firstStart, firstLength, secondStart, secondLength;
    bool operator==(const Entry&) const = default;
};

// Tests call useMedium first and then go through ops(), which reads the table of the object found
// there.
class DvdRamRecording : public recordingtest::RecordingDriveTest {
protected:
    // The property objects are reachable only through the drives' media objects, so they are
    // released before the base class tears down.
    void TearDown() override
    {
        releaseProperties();
        RecordingDriveTest::TearDown();
    }
    // Runs from both useMedium and TearDown. Clearing the pointer after Release keeps a second
    // pass from releasing the same object twice.
    void releaseProperties()
    {
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
    }
    // Starts a scenario afresh: the old properties go before the load, each media object gets a
    // new set, and the log is cleared last, so that tests count only their own commands. Settings
    // made with setProperty do not survive a second call.
    void useMedium(const std::string& section)
    {
        releaseProperties();
        ASSERT_TRUE(load({section}));
        BindDriverContext(context(), &kMmcDvdDriver);
        object = media(kDvdRam);
        ASSERT_NE(object, nullptr);
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        ASSERT_TRUE(bus.setLogDataOutLimit(0, 0, 1 << 20));
        bus.clearLog(0, 0);
    }
    // SetFloat is given the bit pattern of the float, not its numeric value: 5 goes in as
    // 0x40A00000.
    void setProperty(const char* name, float value)
    {
        object->properties->SetFloat(name, std::bit_cast<std::uint32_t>(value));
    }
    const MediaOpTable& ops() { return *object->table; }
    // Collects the data sent with each logged command of this opcode, in log order. The loop
    // counts by index because dataOut finds its entry by the position in the log.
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
    // Takes over the caller's reference to the enumerator and releases each format after copying
    // it. A null enumerator gives an empty list.
    std::vector<Entry> entries(orbx::IEnum* formats)
    {
        std::vector<Entry> all;
        auto owned = orbx::Ref<orbx::IEnum>::adopt(formats);
        while (owned && owned->HasMore()) {
            auto f = orbx::Ref<orbx::IRAAreaFormat>::adopt(
                static_cast<orbx::IRAAreaFormat*>(owned->Next(orbx::iid::RAAreaFormat)));
            all.push_back({f->GetKind(), f->GetVariant(), f->GetBlockSize(), f->GetBlockingFactor(),
                           f->GetBlockCount(), f->GetFirstRangeStart(), f->GetFirstRangeLength(),
                           f->GetSecondRangeStart(), f->GetSecondRangeLength()});
        }
        return all;
    }
    // The state is returned even when the call is expected to fail, because the tests also check
    // what a failed read leaves in it. A flag the operation skipped would show as 0xA5, which is
    // neither 0 nor 1.
    TrackState trackState(int area, bool expected)
    {
        TrackState state;
        std::memset(static_cast<void*>(&state), 0xA5, sizeof state);  // every field written over
        EXPECT_EQ(ops().readTrackState(object, area, &state), expected);
        return state;
    }

    // Null until useMedium has found the DVD-RAM object; ops() dereferences it.
    MediaObject* object = nullptr;
};

// A sleep that lets the drive's thread run and moves the module's clock alone.
void yieldingSleep(std::uint32_t ms)
{
    if (recordingtest::g_bus)
        recordingtest::g_bus->advanceClock(ms);
    std::this_thread::yield();
}

// Puts the seven flags in one value, so that a single comparison covers them and a failure prints
// them all.
Bytes flagsOf(const TrackState& s) { return Bytes(s.flags, s.flags + 7); }

TEST_F(DvdRamRecording, TrackStateIsTheRandomWritableMediumWhenTheDriveReportsIt)
{
    useMedium(kFormattedRam);
    TrackState state = trackState(1, true);
    EXPECT_EQ(state.start, 0);
    EXPECT_EQ(state.size, kRamBlocks);
    EXPECT_EQ(state.used, kRamBlocks);
    EXPECT_EQ(state.blockSize, 2048);
    // The third flag stays set in all three scenarios of this test; the four after it are set only
    // here, where the medium is formatted and a full format is listed.
    EXPECT_EQ(flagsOf(state), (Bytes{0, 0, 1, 1, 1, 1, 1}));
    EXPECT_GT(state.maxWriteSpeed, 0u);
    EXPECT_GT(state.maxReadSpeed, 0u);

    // Unformatted: the feature still answers, the area is not usable.
    useMedium("Medium=DVD-RAM\nFormatted=0\nImmediatePolls=0\nCapacity=2236704\n");
    state = trackState(1, true);
    EXPECT_EQ(flagsOf(state), (Bytes{0, 0, 1, 0, 0, 0, 0}));

    // The capacities without a full format: what the feature gave stays filled.
    useMedium(kFormattedRam);
    // The list length 16 announces two descriptors of eight bytes. The first says formatted (0x02)
    // with 0x222120 blocks of 0x000800 bytes. The second has 0x04 in its type byte, whose upper
    // six bits give format type 1, while a full format is type 0.
    answer(kReadFormatCapacities, {0, 0, 0, 16, 0x00, 0x22, 0x21, 0x20, 0x02, 0x00, 0x08, 0x00, 0x00, 0x22, 0x21,
                                   0x20, 0x04, 0x00, 0x08, 0x00});
    state = trackState(1, false);
    EXPECT_EQ(state.size, kRamBlocks);
    EXPECT_EQ(flagsOf(state), (Bytes{0, 0, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(reportedScsiError());
}

TEST_F(DvdRamRecording, TrackStateFailsWithTheDefaultsWithoutTheFeatureOrForAnotherArea)
{
    struct Case {
        const char* name;
        std::string medium;
        int area;
    };
    // The feature list leaves out 0020h, Random Writable. In the second case the drive does report
    // it, and the area number alone makes the read fail.
    const Case cases[] = {
        {"no Random Writable", kFormattedRam + "Features=0000,0001,0003,0010,001F\n", 1},
        {"area 2", kFormattedRam, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMedium(c.medium);
        const TrackState state = trackState(c.area, false);
        EXPECT_EQ(state.size, 0);
        EXPECT_EQ(state.used, 0);
        // The block size is the one default that is not zero.
        EXPECT_EQ(state.blockSize, 2048);
        EXPECT_EQ(flagsOf(state), Bytes(7, 0));
        EXPECT_EQ(state.maxWriteSpeed, 0u);
    }
}

TEST_F(DvdRamRecording, OneFullFormatEntryFormatsWithItsBlockCount)
{
    useMedium(kFormattedRam);
    // The first range covers the whole disc from block 0; the second is empty and starts where the
    // first ends.
    const Entry full = {0, 0, 2048, 16, kRamBlocks, 0, kRamBlocks, kRamBlocks, 0};
    EXPECT_EQ(entries(ops().enumFormats(object, 1)), std::vector<Entry>{full});
    // The area number does not change the list: 5 gives the same entry as 1.
    EXPECT_EQ(entries(ops().enumFormats(object, 5)), std::vector<Entry>{full});

    bus.clearLog(0, 0);
    // A count that differs from the disc's shows which of the two is sent: 1000 is 0x3E8, found in
    // bytes 4 to 7 of the parameter list. Before them stand the flags 0x82, which include the
    // immediate bit, and the descriptor length 8.
    auto entry = orbx::Ref<orbx::IRAAreaFormat>::adopt(new orbx::CRAAreaFormat(0, 0, 2048, 16, 1000, 0, 1000, 1000, 0));
    EXPECT_TRUE(ops().formatRaTrack(object, 1, entry.get(), recordingtest::recordPercent, nullptr));
    // The drive's full-format descriptor with the entry's count, immediately.
    EXPECT_EQ(sent(kFormatUnit),
              (std::vector<Bytes>{{0x00, 0x82, 0x00, 0x08, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x08, 0x00}}));

    // A refused format is not sent again.
    useMedium(kFormattedRam);
    refuse(kFormatUnit);
    EXPECT_FALSE(ops().formatRaTrack(object, 1, entry.get(), nullptr, nullptr));
    EXPECT_EQ(cdbsOf(kFormatUnit).size(), 1u);

    // Capacities that say nothing of the medium, or list no full format: no entry.
    struct Case {
        const char* name;
        Bytes reply;
    };
    // The first two replies do list a full format as their second descriptor, so only the type of
    // the first one (0 or 3 instead of 2) rules them out. The third has the right first type but
    // only format type 1. A list length of 4 is too short for even one descriptor of eight bytes.
    const Case cases[] = {
        {"descriptor type 0", {0, 0, 0, 16, 0, 0x22, 0x21, 0x20, 0x00, 0, 8, 0, 0, 0x22, 0x21, 0x20, 0x00, 0, 8, 0}},
        {"no media", {0, 0, 0, 16, 0, 0x22, 0x21, 0x20, 0x03, 0, 8, 0, 0, 0x22, 0x21, 0x20, 0x00, 0, 8, 0}},
        {"no full format", {0, 0, 0, 16, 0, 0x22, 0x21, 0x20, 0x02, 0, 8, 0, 0, 0x22, 0x21, 0x20, 0x04, 0, 8, 0}},
        {"list length 4", {0, 0, 0, 4, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMedium(kFormattedRam);
        answer(kReadFormatCapacities, c.reply);
        // The result is a null pointer, not an enumerator without entries.
        EXPECT_EQ(ops().enumFormats(object, 1), nullptr);
        // The entry is the one that formatted above, so the refusal comes from the capacities, and
        // before any FORMAT UNIT is sent.
        EXPECT_FALSE(ops().formatRaTrack(object, 1, entry.get(), nullptr, nullptr));
        EXPECT_TRUE(cdbsOf(kFormatUnit).empty());
        bus.setReply(0, 0, kReadFormatCapacities, nullptr, -1);
    }
}

TEST_F(DvdRamRecording, CapabilitiesFromRandomWritableAndTheProperties)
{
    useMedium(kFormattedRam);
    RACaps caps;
    std::memset(static_cast<void*>(&caps), 0xA5, sizeof caps);  // every field written over
    ASSERT_TRUE(ops().getRaCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.read, caps.write, caps.verify, caps.writeAndVerify, caps.flushAfterWriteBeforeRead}),
              (Bytes{1, 1, 1, 1, 0}));
    // The properties have the last word in both directions: one switches off what the feature
    // granted, the other switches on what is off by default.
    setProperty("Caps_WriteAndVerify", 0);
    setProperty("Caps_FlushAfterWriteBeforeRead", 1);
    ASSERT_TRUE(ops().getRaCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.read, caps.write, caps.verify, caps.writeAndVerify, caps.flushAfterWriteBeforeRead}),
              (Bytes{1, 1, 1, 0, 1}));

    // The new medium also brings new properties, so the two settings above are gone. The structure
    // still holds the previous answer, and the zeros below must therefore have been written by
    // this call.
    useMedium(kFormattedRam + "Features=0000,0001,0003,0010,001F\n");
    ASSERT_TRUE(ops().getRaCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.read, caps.write, caps.verify, caps.writeAndVerify}), (Bytes{0, 0, 0, 0}));
}

TEST_F(DvdRamRecording, WriterCapsMeasureTheSpeedWhateverTheSetting)
{
    useMedium(kFormattedRam);
    WriterCaps caps;
    std::memset(static_cast<void*>(&caps), 0xA5, sizeof caps);  // every field written over
    // This field is the caller's input, so it is set after the fill. Bit 0 asks for the speed to
    // be measured.
    caps.queryFlags = 1;
    setProperty("Caps_WriteMaxSpeed", 5);
    ASSERT_TRUE(ops().getWriterCaps(object, &caps));
    EXPECT_EQ(caps.maxSpeedSetting, 5);
    EXPECT_GT(caps.maxSpeed, 0.0);
    // The setting of 5 is reported in its own field and does not replace the measured speed. The
    // sequential DVD tables differ: there a setting that is present wins over the measurement.
    EXPECT_NE(caps.maxSpeed, 5.0);
    EXPECT_EQ(caps.maxSpeedSteps, nullptr);
    EXPECT_EQ(caps.queryFlags, 1u);
    EXPECT_EQ((Bytes{caps.write, caps.dao, caps.quickErase, caps.randomWritable, caps.burnProof, caps.tao, caps.taoMs,
                     caps.sao, caps.simulate, caps.daoMs}),
              (Bytes{1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));

    // Track at once sets itself alone; without the profile the disc is not written.
    useMedium(kFormattedRam + "Profiles=0010\n");
    // The profile list holds only 0010h and not 0012h, DVD-RAM, which is why write becomes 0
    // although the feature is still reported.
    setProperty("Caps_WriteTAO", 1);
    setProperty("Caps_WriteTAOMS", 1);
    caps.queryFlags = 0;
    ASSERT_TRUE(ops().getWriterCaps(object, &caps));
    EXPECT_EQ((Bytes{caps.write, caps.tao, caps.taoMs}), (Bytes{0, 1, 0}));
    // The first call left a measured speed in this field, so the zero shows that it is reset when
    // no measurement is asked for.
    EXPECT_EQ(caps.maxSpeed, 0.0);
}

TEST_F(DvdRamRecording, SequentialSlotsWriteFromBlockZeroAndFlushTheCache)
{
    useMedium(kFormattedRam);
    EXPECT_EQ(ops().getCapacity(object), std::int32_t(kRamBlocks));
    // Exactly one command: address type 1 with track number 1, and 34 bytes of reply.
    EXPECT_EQ(cdbsOf(kReadTrackInformation), (std::vector<Bytes>{{0x52, 0x01, 0, 0, 0, 1, 0, 0, 34, 0}}));

    bus.clearLog(0, 0);
    EXPECT_TRUE(ops().setWriteOptions(object, nullptr, nullptr));
    // Success without a mode page being sent.
    EXPECT_TRUE(cdbsOf(kModeSelect10).empty());
    // 99 makes sure that the 0 checked below was written by openTrack.
    std::uint32_t nextWritable = 99;
    EXPECT_TRUE(ops().openTrack(object, nullptr, nullptr, false, nullptr, &nextWritable));
    EXPECT_EQ(nextWritable, 0u);
    EXPECT_TRUE(ops().closeTrack(object, nullptr, nullptr, false, 0, 0));
    EXPECT_TRUE(ops().endSao(object, nullptr, nullptr, nullptr));
    // One flush from closeTrack and one from endSao, each with the immediate bit (0x02).
    EXPECT_EQ(cdbsOf(kSynchronizeCache),
              (std::vector<Bytes>{{0x35, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}, {0x35, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(ops().beginSao(object, nullptr, nullptr));
    EXPECT_TRUE(ops().beginTao(object, nullptr, nullptr));
    EXPECT_TRUE(ops().endTao(object, nullptr, nullptr, nullptr));
    EXPECT_TRUE(ops().closeRaSession(object, 1, nullptr, nullptr));
    // There is no first write address to ask for, although openTrack hands out block 0.
    EXPECT_FALSE(ops().getFirstWriteAddress(object, 0, 0, 1, &nextWritable));
}

TEST_F(DvdRamRecording, EraseFormatsFullyOrOverwritesTheStartQuickly)
{
    struct Case {
        bool quick;
        std::size_t formats;
    };
    // A quick erase sends no FORMAT UNIT, a full one exactly one; the writes that follow are the
    // same for both.
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(c.quick);
        useMedium(kFormattedRam);
        // The list is global and would otherwise still hold the percentages of the previous run.
        recordingtest::g_percents.clear();
        // The writes run asynchronously against the drive's thread: their waits must not jump
        // the library's clock past their limit before the drive has had its turn.
        const auto previous = tavu::win32::setSleepFunction(yieldingSleep);
        const bool erased = ops().eraseDisc(object, c.quick, recordingtest::recordPercent, nullptr);
        // Restored before the assertion, because a failing ASSERT leaves the test at once and
        // would keep the replacement in place for later tests.
        tavu::win32::setSleepFunction(previous);
        ASSERT_TRUE(erased) << (messages.texts.empty() ? "" : messages.texts.back());
        EXPECT_EQ(cdbsOf(kFormatUnit).size(), c.formats);
        std::uint32_t blocks = 0, next = 0;
        for (const Bytes& cdb : cdbsOf(kWrite10)) {
            // The writes must join without gap or overlap from block 0: after one of 32 blocks at
            // 0, the next has to start at 32. Bytes 2 to 5 hold the address and bytes 7 and 8 the
            // count, high byte first.
            EXPECT_EQ(std::uint32_t(cdb[2] << 24 | cdb[3] << 16 | cdb[4] << 8 | cdb[5]), next);
            const std::uint32_t n = cdb[7] << 8 | cdb[8];
            blocks += n;
            next += n;
        }
        // 512 blocks of 2048 bytes are 1 MiB, however the writes are divided.
        EXPECT_EQ(blocks, 512u);
        // Writing the empty volume has 70 per cent of a quick erase and 7 of a full one after
        // the format's 90, however small a sliver of the disc it covers; the session close
        // reports nothing, and the erase ends at 100.
        const std::vector<double>& p = recordingtest::g_percents;
        // Guards the index below: with fewer than two values, size() - 2 would wrap round.
        ASSERT_GE(p.size(), 2u);
        EXPECT_DOUBLE_EQ(p[p.size() - 2], c.quick ? 70.0 : 97.0);
        EXPECT_DOUBLE_EQ(p.back(), 100.0);
    }
}

TEST(DvdRamTables, SlotsStandAtTheirPositions)
{
    using namespace media_tables;
    // Every table pointer leads to DvdRamOps, so the result does not depend on which table the
    // disc type given below selects. The cast is needed because the pointers are not to const.
    MediaDriver record{};
    for (MediaOpTable*& table : record.tables)
        table = const_cast<MediaOpTable*>(&DvdRamOps);
    // The numbers are positions within each operation's own list of alternatives, so inserting or
    // moving an entry there changes them.
    const std::pair<const char*, int> cases[] = {
        {"GetWriterCaps", 4}, {"GetCapacity", 3},  {"GetFirstWriteAddress", 2}, {"SetWriteOptions", 7},
        {"BeginSAO", 8},      {"BeginTAO", 0},     {"EndTAO", 4},               {"EndSAO", 5},
        {"CloseTrack", 4},    {"OpenTrack", 4},    {"EraseDisc", 1},            {"EnumFormats", 4},
        {"FormatRATrack", 2}, {"CloseRASession", 2}, {"OpenRATrack", 2},        {"GetRACaps", 3},
        {"ReadTrackState", 4}, {"CloseRATrack", 0},
    };
    for (const auto& [operation, position] : cases)
        EXPECT_EQ(AlternativePosition(record, *FindOperationAlternatives(operation), kCdRw), position) << operation;
}

} // namespace
