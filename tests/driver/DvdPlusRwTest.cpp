// The DVD+RW table against a virtual DVD+RW: the format descriptor every write starts with, the
// format entries and the restart of a suspended background format, formatting, the session
// close, the capabilities and the area's state while the background format runs or rests.
// States the virtual disc does not reach by itself (a suspended or running background format)
// come from injected disc information.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/IEnum.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "device/CRAAreaFormat.h"
#include "driver/DvdPlusRwOps.h"
#include "driver/DvdRecordingOps.h"
#include "driver/MediaDriver.h"
#include "driver/OperationAlternatives.h"
#include "driver/RACaps.h"
#include "driver/RandomAccessOps.h"
#include "driver/TrackState.h"
#include "orbx/WriterCaps.h"
#include "tests/driver/RecordingDriveTest.h"

namespace {

using namespace recordingtest;

constexpr std::uint32_t kBlocks = 2'295'104;  // 00 23 05 40
// A format descriptor as the drive lists it: the block count in big-endian order, then the format
// type in the upper six bits of byte 4 (26h shifted left by two is 98h). The lowest bit of the
// last byte asks for a restart and is clear here.
const Bytes kListed = {0x00, 0x23, 0x05, 0x40, 0x98, 0x00, 0x00, 0x00};

// Disc information of 34 bytes with the disc status and the background format status.
Bytes discInformation(std::uint8_t discStatus, std::uint8_t backgroundFormat)
{
    // Byte 1 is the length without the two length bytes, 34 - 2 = 32. Byte 2 has the erasable bit
    // over the disc status, and bytes 3 to 6 describe one session with one track. The low two bits
    // of byte 7 are the background format: 1 suspended, 2 running, 3 complete.
    Bytes b(34, 0);
    b[1] = 32;
    b[2] = static_cast<std::uint8_t>(0x10 | discStatus);
    b[3] = b[4] = b[5] = b[6] = 1;
    b[7] = static_cast<std::uint8_t>(0x20 | backgroundFormat);
    return b;
}

// A READ FORMAT CAPACITIES reply: the current descriptor, then the formattable ones.
Bytes capacities(std::uint32_t current, std::uint8_t descriptorType, const std::vector<Bytes>& formattable)
{
    // Byte 3 of the header counts the descriptor bytes after it: with two formattable entries 8 *
    // 3 = 24. The current descriptor ends in the block length 000800h, 2048 bytes, and its type
    // stands at index 8 of the whole reply.
    Bytes b = {0, 0, 0, static_cast<std::uint8_t>(8 * (1 + formattable.size())), std::uint8_t(current >> 24),
               std::uint8_t(current >> 16), std::uint8_t(current >> 8), std::uint8_t(current), descriptorType,
               0, 0x08, 0x00};
    for (const Bytes& d : formattable)
        b.insert(b.end(), d.begin(), d.end());
    return b;
}

// One format entry copied out of its interface. The defaulted comparison covers all fields, so two
// lists match only if each range and count does.
struct Entry {
    std::uint8_t kind, variant;
    std::uint64_t blockSize, blockingFactor, blocks, firstStart, firstLength, secondStart, secondLength;
    bool operator==(const Entry&) const = default;
};

// Takes over the reference to the enumeration and to each entry drawn from it. A null enumeration
// gives an empty list, so a test sees a missing enumeration as a difference in the entries and not
// as a crash.
std::vector<Entry> entriesOf(orbx::IEnum* formats)
{
    std::vector<Entry> all;
    auto holder = orbx::Ref<orbx::IEnum>::adopt(formats);
    while (holder && holder->HasMore()) {
        auto f = orbx::Ref<orbx::IRAAreaFormat>::adopt(
            static_cast<orbx::IRAAreaFormat*>(holder->Next(orbx::iid::RAAreaFormat)));
        all.push_back({f->GetKind(), f->GetVariant(), f->GetBlockSize(), f->GetBlockingFactor(), f->GetBlockCount(),
                       f->GetFirstRangeStart(), f->GetFirstRangeLength(), f->GetSecondRangeStart(),
                       f->GetSecondRangeLength()});
    }
    return all;
}

// Runs the DVD+RW operations through a private copy of their table. A test can replace one
// function in the copy without changing the shared table that other tests read.
class DvdPlusRw : public RecordingDriveTest {
protected:
    void TearDown() override
    {
        // Properties a test attached to a media object are released and cleared before the base
        // class takes the context down, so no object is left with a stale pointer.
        for (MediaObject* m : context()->mediaObjects)
            if (m->properties) {
                m->properties->Release();
                m->properties = nullptr;
            }
        RecordingDriveTest::TearDown();
    }
    ::testing::AssertionResult loadDisc(const std::string& section)
    {
        auto loaded = load({"Medium=DVD+RW\nCapacity=" + std::to_string(kBlocks) + "\n" + section});
        if (!loaded)
            return loaded;
        BindDriverContext(context(), &kMmcDvdDriver);
        // Copied only after the context is bound, since the binding supplies the table. Every load
        // copies again, which also undoes a replacement made by an earlier case of the same test.
        table = *media(kDvdPlusRw)->table;
        object()->table = &table;
        return ::testing::AssertionSuccess();
    }
    MediaObject* object() { return media(kDvdPlusRw); }
    // The data out of every command with the opcode, in order.
    std::vector<Bytes> dataOutOf(int opcode)
    {
        std::vector<Bytes> all;
        const auto entries = log();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].opcode == opcode) {
                Bytes d = bus.logDataOut(static_cast<int>(i));
                // A format list is 4 header bytes and one descriptor of 8. Cutting or padding to
                // 12 gives all entries one length to compare.
                d.resize(12);
                all.push_back(d);
            }
        return all;
    }
    static Bytes formatList(bool immediate, const Bytes& descriptor)
    {
        // Byte 1 holds 80h, which marks the option bits as valid, and 02h for Immed when asked.
        // Byte 3 is the length of the one descriptor, 8.
        Bytes b = {0, static_cast<std::uint8_t>(immediate ? 0x82 : 0x80), 0, 8};
        b.insert(b.end(), descriptor.begin(), descriptor.end());
        return b;
    }
    // Describes an area whose first range covers all blocks and whose second is empty. Variant 1
    // stands for a restart. The caller owns the new object and has to adopt it.
    orbx::IRAAreaFormat* entry(std::uint8_t variant, std::uint64_t blocks)
    {
        return new orbx::CRAAreaFormat(1, variant, 2048, 16, blocks, 0, blocks, blocks, 0);
    }
    TrackState trackState(bool expected = true)
    {
        TrackState state;
        // Filling the structure with a pattern first means that a field the operation fails to
        // write shows up as CCh bytes instead of a lucky zero.
        std::memset(static_cast<void*>(&state), 0xCC, sizeof state);
        EXPECT_EQ(object()->table->readTrackState(object(), 1, &state), expected);
        return state;
    }

    // The media object points at this member, so loadDisc has to run before a test calls through
    // the object's table.
    MediaOpTable table{};
};

TEST_F(DvdPlusRw, TableHoldsTheDiscsOperationsAtTheirPositions)
{
    const MediaOpTable& t = media_tables::DvdPlusRwOps;
    EXPECT_EQ(t.beginSao, StartDvdPlusRwFormat);
    EXPECT_EQ(t.beginTao, StartDvdPlusRwFormat);
    EXPECT_EQ(t.enumFormats, EnumFormatsDvdPlusRw);
    EXPECT_EQ(t.formatRaTrack, FormatRATrackDvdPlusRw);
    EXPECT_EQ(t.closeRaSession, CloseRASessionDvdPlusRw);
    EXPECT_EQ(t.openRaTrack, OpenRATrackDvdPlusRw);
    EXPECT_EQ(t.getRaCaps, GetRACapsDvdPlusRw);
    EXPECT_EQ(t.readTrackState, ReadTrackStateDvdPlusRw);
    EXPECT_EQ(t.getWriterCaps, GetWriterCapsDvdPlusRw);
    // All table pointers of the record are set to the DVD+RW table, so the lookup finds it for
    // kDvdPlusRw without the test knowing which slot that medium uses.
    MediaDriver record{};
    for (MediaOpTable*& each : record.tables)
        each = const_cast<MediaOpTable*>(&t);
    // Each number is the index of the table's function in the list of alternatives for that
    // operation. Reordering such a list, or changing the table's choice, breaks a row here.
    const struct {
        const char* operation;
        int position;
    } positions[] = {{"GetWriterCaps", 6}, {"BeginSAO", 10}, {"BeginTAO", 5},      {"EnumFormats", 0},
                     {"FormatRATrack", 0}, {"CloseRASession", 8}, {"OpenRATrack", 0}, {"GetRACaps", 0},
                     {"ReadTrackState", 0}, {"EraseDisc", 2}};
    for (const auto& p : positions)
        EXPECT_EQ(AlternativePosition(record, *FindOperationAlternatives(p.operation), kDvdPlusRw), p.position)
            << p.operation;
}

TEST_F(DvdPlusRw, EveryWriteStartsWithTheListedFormatSentUnchanged)
{
    ASSERT_TRUE(loadDisc("Status=blank\n"));
    // Session and options are null on purpose: starting the format uses the drive's own list and
    // needs neither of them.
    EXPECT_TRUE(object()->table->beginSao(object(), nullptr, nullptr));
    EXPECT_EQ(dataOutOf(0x04), (std::vector<Bytes>{formatList(true, kListed)}));
    EXPECT_EQ(cdbsOf(0x04), (std::vector<Bytes>{{0x04, 0x11, 0, 0, 0, 0}}));
    EXPECT_FALSE(cdbsOf(0x00).empty());  // waited for the drive
    // The disc is formatted now: the current descriptor says so.
    TrackState state = trackState();
    EXPECT_EQ(state.size, kBlocks);
    EXPECT_EQ(state.flags[4], 1);

    // A refused format goes once more with the largest block count; a second refusal ends it.
    bus.clearLog();
    // One refusal is spent on the listed descriptor, so the second try, with a block count of
    // FFFFFFFFh and the same type byte, is accepted.
    refuse(0x04, 1);
    EXPECT_TRUE(object()->table->beginTao(object(), nullptr, nullptr));
    const Bytes largest = {0xFF, 0xFF, 0xFF, 0xFF, 0x98, 0, 0, 0};
    EXPECT_EQ(dataOutOf(0x04), (std::vector<Bytes>{formatList(true, kListed), formatList(true, largest)}));
    bus.clearFaults(0, 0);
    bus.clearLog();
    // Two refusals use up both tries. The start then fails without a third command and without
    // polling a drive that has nothing to finish.
    refuse(0x04, 2);
    EXPECT_FALSE(object()->table->beginSao(object(), nullptr, nullptr));
    EXPECT_EQ(cdbsOf(0x04).size(), 2u);
    EXPECT_TRUE(cdbsOf(0x00).empty());
}

TEST_F(DvdPlusRw, FormatDescriptorIsBuiltFromTheTrackWhenTheDriveListsNone)
{
    ASSERT_TRUE(loadDisc("Status=blank\n"));
    struct Case {
        const char* name;
        Bytes reply;           // READ FORMAT CAPACITIES
        int trackFailures;     // READ TRACK INFORMATION commands refused first
        bool chosen;
        Bytes descriptor;
        std::size_t trackReads;
    };
    const Bytes otherType = {0, 0, 0x10, 0, 0x00, 0, 0, 0};  // a format that is not 26h
    // A listed 26h entry wins wherever it stands and needs no track read. Otherwise the block
    // count comes from track 1, then from the invisible track, and is 0 if both are refused; that
    // still counts as a choice. Current types 0 and 3 end the search before any track is read.
    const std::vector<Case> cases = {
        {"listed 26h after another", capacities(kBlocks, 1, {otherType, kListed}), 0, true, kListed, 0},
        {"track 1 failing, the invisible track's size", capacities(kBlocks, 2, {otherType}), 1, true, kListed, 2},
        {"both tracks failing", capacities(kBlocks, 1, {}), 2, true, {0, 0, 0, 0, 0x98, 0, 0, 0}, 2},
        {"descriptor type 0", capacities(kBlocks, 0, {kListed}), 0, false, {}, 0},
        {"no medium (type 3)", capacities(kBlocks, 3, {kListed}), 0, false, {}, 0},
    };
    // The track information the drive gives when it answers: a track size of the disc's blocks.
    Bytes track(36, 0);
    // Byte 1 is 36 - 2 = 34, and bytes 24-27 are the track size. It equals the disc's block count,
    // so a descriptor built from it comes out the same as the listed one.
    track[1] = 34;
    track[24] = 0x00, track[25] = 0x23, track[26] = 0x05, track[27] = 0x40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Refusals a case did not use up would otherwise hit the next case's commands, and old log
        // entries would spoil its count of track reads.
        bus.clearFaults(0, 0);
        bus.clearLog();
        messages.clear();
        ASSERT_TRUE(answer(0x23, c.reply));
        ASSERT_TRUE(answer(0x52, track));
        if (c.trackFailures)
            refuse(0x52, c.trackFailures);
        // The AAh pattern exposes any of the eight descriptor bytes the function leaves unwritten,
        // above all in the case that expects zeros.
        std::uint8_t descriptor[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
        std::uint32_t current = 0;
        bool formatted = false;
        ASSERT_EQ(ChooseDvdPlusRwFormat(object(), descriptor, &current, &formatted), c.chosen);
        EXPECT_EQ(cdbsOf(0x52).size(), c.trackReads);
        if (!c.chosen) {
            EXPECT_EQ(messages.countOf(59), 1);
            continue;
        }
        EXPECT_EQ(Bytes(descriptor, descriptor + 8), c.descriptor);
        EXPECT_EQ(current, kBlocks);
        // Index 8 of the reply is the type of the current descriptor; 2 means formatted media.
        EXPECT_EQ(formatted, c.reply[8] == 2);
        if (c.trackReads) {
            EXPECT_EQ(cdbsOf(0x52).front()[5], 1);  // track 1 by number, then the invisible one
            EXPECT_EQ(cdbsOf(0x52).back()[5], 0xFF);
        }
    }
}

TEST_F(DvdPlusRw, FormatEntriesOfferTheRestartOnlyWhileTheFormatIsSuspended)
{
    ASSERT_TRUE(loadDisc("Formatted=1\n"));
    // The formatted range starts at 0 and covers all blocks; the range still to be formatted
    // starts at the end and is empty. The other form below swaps this round: the first range is
    // empty and the second runs from 0 over all blocks.
    const Entry formattedForm{1, 0, 2048, 16, kBlocks, 0, kBlocks, kBlocks, 0};
    EXPECT_EQ(entriesOf(object()->table->enumFormats(object(), 1)), std::vector<Entry>{formattedForm});

    // With the background format suspended, a second entry follows that differs from the first in
    // its variant alone.
    ASSERT_TRUE(answer(0x51, discInformation(3, 1)));
    Entry restart = formattedForm;
    restart.variant = 1;
    EXPECT_EQ(entriesOf(object()->table->enumFormats(object(), 1)), (std::vector<Entry>{formattedForm, restart}));
    // The other form lists the blocks as still to be formatted.
    const Entry toFormat{1, 0, 2048, 16, kBlocks, 0, 0, 0, kBlocks};
    Entry toRestart = toFormat;
    toRestart.variant = 1;
    EXPECT_EQ(entriesOf(EnumFormatsDvdPlusRwToFormat(object(), 1)), (std::vector<Entry>{toFormat, toRestart}));

    // Another area: nothing after the disc information.
    bus.clearLog();
    EXPECT_EQ(object()->table->enumFormats(object(), 2), nullptr);
    // Without this check the loop below would pass on an empty log and prove nothing.
    ASSERT_FALSE(cdbs().empty());
    for (const Bytes& cdb : cdbs())
        EXPECT_EQ(cdb[0], 0x51);
}

TEST_F(DvdPlusRw, OpeningRestartsASuspendedFormatWithTheRestartBit)
{
    ASSERT_TRUE(loadDisc("Formatted=1\n"));
    // The listed descriptor with the lowest bit of its last byte set, which is what tells a
    // restart from a new format.
    const Bytes restarted = {0x00, 0x23, 0x05, 0x40, 0x98, 0x00, 0x00, 0x01};
    struct Case {
        const char* name;
        decltype(MediaOpTable::openRaTrack) open;
        std::uint8_t backgroundFormat;
        std::vector<Bytes> formats;  // FORMAT UNIT lists sent
    };
    // Only a suspended format is restarted. Even the restarting form sends nothing for a complete
    // one, and the speed-only form sends nothing for a suspended one. An empty list means that no
    // FORMAT UNIT may appear in the log.
    const std::vector<Case> cases = {
        {"suspended", OpenRATrackDvdPlusRw, 1, {formatList(true, restarted)}},
        {"complete", OpenRATrackDvdPlusRw, 3, {}},
        {"running", OpenRATrackDvdPlusRw, 2, {}},
        {"always restarting, suspended", OpenRATrackDvdPlusRwRestart, 1, {formatList(true, restarted)}},
        {"always restarting, nothing to restart", OpenRATrackDvdPlusRwRestart, 3, {}},
        {"speed only", OpenRATrackSpeedOnly, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(answer(0x51, discInformation(3, c.backgroundFormat)));
        bus.clearLog();
        EXPECT_TRUE(c.open(object(), 1, 0, 0));
        EXPECT_EQ(dataOutOf(0x04), c.formats);
    }
    // Neither a refused disc information nor a refused restart makes the open fail.
    ASSERT_TRUE(answer(0x51, discInformation(3, 1)));
    refuse(0x04);
    EXPECT_TRUE(OpenRATrackDvdPlusRw(object(), 1, 0, 0));
    refuse(0x51);
    EXPECT_TRUE(OpenRATrackDvdPlusRw(object(), 1, 0, 0));
}

TEST_F(DvdPlusRw, FormattingSendsTheEntrysBlocksAndReportsTheWait)
{
    // The polls set here keep the drive busy for a while after the format, so the wait has
    // something to pass to the progress callback.
    ASSERT_TRUE(loadDisc("Status=blank\nImmediatePolls=2\n"));
    auto plain = orbx::Ref<orbx::IRAAreaFormat>::adopt(entry(0, 100'000));
    auto restart = orbx::Ref<orbx::IRAAreaFormat>::adopt(entry(1, kBlocks));
    EXPECT_TRUE(object()->table->formatRaTrack(object(), 1, plain.get(), recordPercent, nullptr));
    // The entry's block count is used, not the capacity of the disc: 100000 is 000186A0h.
    EXPECT_EQ(dataOutOf(0x04), (std::vector<Bytes>{formatList(true, {0x00, 0x01, 0x86, 0xA0, 0x98, 0, 0, 0})}));
    EXPECT_FALSE(g_percents.empty());

    bus.clearLog();
    EXPECT_TRUE(FormatRATrackDvdPlusRwNoImmed(object(), 1, restart.get(), nullptr, nullptr));
    // Variant 1 of the entry becomes the restart bit in the last byte, and the form without Immed
    // leaves 80h alone in byte 1.
    EXPECT_EQ(dataOutOf(0x04), (std::vector<Bytes>{formatList(false, {0x00, 0x23, 0x05, 0x40, 0x98, 0, 0, 1})}));

    EXPECT_FALSE(object()->table->formatRaTrack(object(), 1, nullptr, nullptr, nullptr));
}

TEST_F(DvdPlusRw, SessionCloseFormsWaitForTheDrive)
{
    ASSERT_TRUE(loadDisc("Formatted=1\n"));
    // Taken before any close, as each form may change the time-out for its own command and has to
    // put this value back.
    const std::uint32_t before = timeoutOf(0x5B);
    struct Case {
        const char* name;
        decltype(MediaOpTable::closeRaSession) close;
        Bytes cdb;
    };
    const std::vector<Case> cases = {
        {"default", CloseRASessionDvdPlusRw, {0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}},
        {"with Immed and the buffer wait", CloseRASessionImmedBufferWait, {0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}},
        {"without Immed", CloseRASessionBufferWait, {0x5B, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the refusal that the previous case injected at its end; otherwise this case's
        // first close would fail.
        bus.clearFaults(0, 0);
        bus.clearLog();
        EXPECT_TRUE(c.close(object(), 1, nullptr, nullptr));
        EXPECT_EQ(cdbsOf(0x5B), std::vector<Bytes>{c.cdb});
        EXPECT_FALSE(cdbsOf(0x00).empty());
        EXPECT_EQ(timeoutOf(0x5B), before);  // the time-out put back
        // A refused close has to reach the caller as false in every form, whatever waiting the
        // form does.
        refuse(0x5B);
        EXPECT_FALSE(c.close(object(), 1, nullptr, nullptr));
    }
}

TEST_F(DvdPlusRw, CapabilitiesFollowTheWriteFeatureAndTheProperties)
{
    // A drive without the DVD+RW feature: nothing but what the properties say.
    ASSERT_TRUE(load({"Medium=DVD+RW\nFormatted=1\nFeatures=0000,0001,0003,001F\n"}));
    BindDriverContext(context(), &kMmcDvdDriver);
    RACaps caps;
    std::memset(static_cast<void*>(&caps), 0xCC, sizeof caps);
    EXPECT_TRUE(GetRACapsDvdPlusRw(media(kDvdPlusRw), &caps));
    EXPECT_EQ((std::vector<int>{caps.read, caps.write, caps.verify, caps.writeAndVerify,
                                caps.flushAfterWriteBeforeRead}),
              (std::vector<int>{0, 0, 0, 0, 0}));

    ASSERT_TRUE(loadDisc("Formatted=1\n"));
    WriterCaps writer;
    std::memset(&writer, 0xCC, sizeof writer);
    // Set after the pattern fill, because this field has to hold a definite value before the call,
    // while the others are left for the call to write.
    writer.queryFlags = 0;
    EXPECT_TRUE(object()->table->getWriterCaps(object(), &writer));
    EXPECT_EQ((std::vector<int>{writer.write, writer.dao, writer.quickErase, writer.randomWritable, writer.tao,
                                writer.sao, writer.burnProof}),
              (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));

    std::memset(static_cast<void*>(&caps), 0xCC, sizeof caps);
    EXPECT_TRUE(object()->table->getRaCaps(object(), &caps));
    EXPECT_EQ((std::vector<int>{caps.read, caps.write, caps.verify, caps.writeAndVerify,
                                caps.flushAfterWriteBeforeRead}),
              (std::vector<int>{1, 1, 1, 1, 0}));
    object()->properties = ORBX_CreateProperties();
    // SetFloat takes the bit pattern of the float, not a converted integer: 1.0f has to be passed
    // as 3F800000h, so the bytes are copied.
    auto set = [&](const char* name, float value) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        object()->properties->SetFloat(name, bits);
    };
    set("Caps_Verify", 0);
    set("Caps_FlushAfterWriteBeforeRead", 1);
    // Properties override the drive's answer in both directions: verify goes from 1 to 0 and the
    // flush from 0 to 1. Turning verify off leaves write-and-verify at 1.
    EXPECT_TRUE(object()->table->getRaCaps(object(), &caps));
    EXPECT_EQ((std::vector<int>{caps.read, caps.write, caps.verify, caps.writeAndVerify,
                                caps.flushAfterWriteBeforeRead}),
              (std::vector<int>{1, 1, 0, 1, 1}));
}

TEST_F(DvdPlusRw, TrackStateFollowsTheBackgroundFormat)
{
    struct Case {
        const char* name;
        const char* disc;
        int discStatus, backgroundFormat;  // -1: the disc's own answer
        bool incompleteForm;
        std::int64_t size, used;
        std::vector<int> flags;  // [0] to [6]
    };
    // flags[1] is set only while the format runs, and flags[0] goes with a used size of 0. The
    // incomplete form reports 0 used blocks for a running format where the default reports all of
    // them; once the format is complete both agree. Entries 3 to 6 are clear only for the blank
    // disc with no format begun.
    const std::vector<Case> cases = {
        {"formatted, complete", "Formatted=1\n", -1, -1, false, kBlocks, kBlocks, {0, 0, 0, 1, 1, 1, 1}},
        {"formatted, running", "Formatted=1\n", 3, 2, false, kBlocks, kBlocks, {0, 1, 0, 1, 1, 1, 1}},
        {"formatted, running, incomplete form", "Formatted=1\n", 3, 2, true, kBlocks, 0, {1, 1, 0, 1, 1, 1, 1}},
        {"formatted, complete, incomplete form", "Formatted=1\n", -1, -1, true, kBlocks, kBlocks,
         {0, 0, 0, 1, 1, 1, 1}},
        {"blank and unformatted", "Status=blank\n", -1, -1, false, kBlocks, kBlocks, {0, 0, 0, 0, 0, 0, 0}},
        {"unformatted, suspended", "Status=blank\n", 0, 1, false, kBlocks, 0, {1, 0, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadDisc(c.disc));
        if (c.discStatus >= 0) {
            ASSERT_TRUE(answer(0x51, discInformation(std::uint8_t(c.discStatus), std::uint8_t(c.backgroundFormat))));
        }
        // Has to follow loadDisc, which copies the default table over any replacement.
        if (c.incompleteForm)
            table.readTrackState = ReadTrackStateDvdPlusRwIncomplete;
        const TrackState state = trackState();
        EXPECT_EQ(state.start, 0);
        EXPECT_EQ(state.blockSize, 2048);
        EXPECT_EQ(state.size, c.size);
        EXPECT_EQ(state.used, c.used);
        EXPECT_EQ(std::vector<int>(state.flags, state.flags + 7), c.flags);
        EXPECT_FALSE(cdbsOf(0xAC).empty());  // the speeds from GET PERFORMANCE
        // Takes the injected disc information away again, so a following case marked -1 gets the
        // virtual disc's own answer.
        bus.setReply(0, 0, 0x51, nullptr, -1);
    }
}

TEST_F(DvdPlusRw, TrackStateWithoutCapacitiesNeedsARunningFormat)
{
    ASSERT_TRUE(loadDisc("Formatted=1\n"));
    // Another area: false with the defaults, nothing asked.
    TrackState state = [&] {
        TrackState s;
        std::memset(static_cast<void*>(&s), 0xCC, sizeof s);
        EXPECT_FALSE(object()->table->readTrackState(object(), 2, &s));
        return s;
    }();
    EXPECT_EQ(state.size, 0);
    EXPECT_EQ(state.blockSize, 2048);
    EXPECT_TRUE(cdbs().empty());

    // The drive lists no capacities while its format runs: the track's size stands in.
    refuse(0x23);
    ASSERT_TRUE(answer(0x51, discInformation(3, 2)));
    state = trackState();
    EXPECT_EQ(state.size, kBlocks);
    EXPECT_EQ(state.flags[4], 1);
    EXPECT_EQ(state.used, kBlocks);
    // ... and with no format running, nothing can be said.
    ASSERT_TRUE(answer(0x51, discInformation(3, 3)));
    // The same refusal with a complete format: there is no running format to explain the missing
    // capacities, so the track's size is not used and the call fails.
    trackState(false);
}

} // namespace
