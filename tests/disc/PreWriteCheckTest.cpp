// The drive's check of a disc layout before writing, over layouts of test sessions, tracks
// and streams on a drive whose CD-R writer capabilities are scripted; and erasing, of virtual
// CD-RW and CD-R media and of a formatted type through a scripted random-access area.
#include "DiscTestSupport.h"
#include "DriveObjectSupport.h"
#include "WriterFeedback.h"

#include "core/CInterface_Impl.h"
#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IRAAreaFormat.h"
#include "orbx/IRAArea.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "orbx/IReadStream.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/support/DiscFakes.h"
#include "tests/support/SessionStubs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using disctest::WriterFeedback;
using devtest::FaultKind;
using orbx::Ref;

// A stream of `content` bytes that claims `size`, whose rewinds and reads fail on request.
class ScriptedStream final : public orbx::CInterface_Impl<orbx::IReadStream, orbx::iid::ReadStream> {
public:
    // content is how many bytes can really be read, size is what GetSize claims. Keeping them
    // apart lets a test overstate the length, as with 8192 bytes and a claim of 8292.
    ScriptedStream(std::uint64_t content, std::uint64_t size) : content_(content), size_(size) {}
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        if (failReads) {
            failed_ = true;
            return 0;
        }
        // position_ does not pass content_, so the subtraction cannot wrap. At position 8000 of
        // 8192, a request for 2048 bytes gives 192, and the next one gives 0 without setting
        // failed_.
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, content_ - position_));
        std::memset(buffer, 0x5A, n);
        position_ += n;
        return n;
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    // The end goes by the real content and not by the claimed size, so a stream with an overstated
    // size ends early without having failed.
    bool IsEOF() override { return position_ >= content_; }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override { return Read(buffer, length) == length; }
    bool Skip(std::uint32_t) override { return false; }
    std::uint64_t GetSize() override { return size_; }
    // Position and failure are reset even when the answer is false; a refused rewind is scripted
    // in the return value alone.
    bool Rewind() override
    {
        position_ = 0;
        failed_ = false;
        return rewinds;
    }
    bool IsReadable() override { return true; }

    bool rewinds = true;
    bool failReads = false;

private:
    std::uint64_t content_, size_, position_ = 0;
    bool failed_ = false;
};

class LayoutTrack final : public orbxtest::TrackStub {
public:
    // The caller receives a reference of its own. Without a stream the answer is null, which is
    // how the cases with a missing stream are made.
    orbx::IReadStream* GetReadStream() override
    {
        if (stream)
            stream->AddRef();
        return stream.get();
    }
    Ref<ScriptedStream> stream;
};

class LayoutSession final : public orbxtest::SessionStub {
public:
    std::int32_t GetTrackCount() override { return static_cast<std::int32_t>(tracks.size()); }
    // The vector keeps owning the track; the added reference is for the caller to release. The
    // index is not checked and must lie below GetTrackCount.
    orbx::ITrack* GetTrack(std::int32_t i) override
    {
        tracks[static_cast<std::size_t>(i)]->AddRef();
        return tracks[static_cast<std::size_t>(i)].get();
    }
    std::vector<std::unique_ptr<LayoutTrack>> tracks;
};

// A CD-R layout of sessions from `first` on.
class LayoutDisc final : public orbxtest::CDRStub {
public:
    // Answers for the disc type under kind 2 and gives null for any other request. Each call makes
    // a new object, handed to the caller.
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        return kind == 2 && n == orbx::iid::DiscType ? new orbxtest::DiscTypeFake({kCdR, true, true}) : nullptr;
    }
    std::int32_t GetDiscType() override { return kCdR; }
    std::int32_t GetFirstWritableSession() override { return first; }
    std::int32_t GetSessionCount() override { return static_cast<std::int32_t>(sessions.size()); }
    orbx::ISession* GetSession(std::int32_t i) override
    {
        sessions[static_cast<std::size_t>(i)]->AddRef();
        return sessions[static_cast<std::size_t>(i)].get();
    }
    bool IsMultisession() override { return multisession; }
    bool IsFinalized() override { return finalized; }
    std::int64_t GetFreeBlocks() override { return freeBlocks; }

    // The reference stays valid when more sessions are added, because a growing vector moves the
    // unique_ptrs and not the sessions they point to. addTrack relies on the same for tracks.
    LayoutSession& addSession()
    {
        sessions.push_back(std::make_unique<LayoutSession>());
        return *sessions.back();
    }
    LayoutTrack& addTrack(LayoutSession& session, std::int32_t number, std::int64_t length)
    {
        session.tracks.push_back(std::make_unique<LayoutTrack>());
        LayoutTrack& t = *session.tracks.back();
        t.number = number;
        t.length = length;
        return t;
    }

    // The defaults describe a layout that passes: session 0 is writable, the disc is
    // single-session and finalized, and 1000 free blocks are far more than the 4 of a test track.
    // A first of -1 means that there is no session to write.
    std::int32_t first = 0;
    bool multisession = false, finalized = true;
    std::int64_t freeBlocks = 1000;
    std::vector<std::unique_ptr<LayoutSession>> sessions;
};

// The CD-R table's writer capabilities, as a test sets them.
WriterCaps g_caps;
// The media table takes a plain function pointer, which carries no object, so the script and its
// call count live in globals. They outlast a test and have to be set again before each use.
bool g_capsAnswer = true;
int g_capsCalls = 0;
// The capabilities are copied out even when the answer is false, so a caller must go by the return
// value and not by the filled structure.
bool scriptedWriterCaps(MediaObject*, WriterCaps* out)
{
    ++g_capsCalls;
    *out = g_caps;
    return g_capsAnswer;
}

class PreWriteCheck : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&seen, filters));
        targets = 1;
        ASSERT_TRUE(bus.load(devtest::cdRomScenario()));
        // The driver record and its CD-R table are copied before one entry is replaced, so the
        // shared kMmcWriterDriver stays as it is for other tests. The copied record points at the
        // member cdr, which therefore has to exist as long as the drive uses it.
        record = kMmcWriterDriver;
        cdr = *kMmcWriterDriver.tables[kCdR];
        cdr.getWriterCaps = scriptedWriterCaps;
        record.tables[kCdR] = &cdr;
        drive = disctest::openWriterDrive(manager, record);
        ASSERT_NE(drive, nullptr);
        // The script is reset after the drive has been opened, so capability queries and messages
        // from the opening do not count towards the check under test.
        g_caps = WriterCaps{};
        g_caps.dao = g_caps.sao = g_caps.realSao = 1;
        g_capsAnswer = true;
        g_capsCalls = 0;
        seen.clear();
    }
    void TearDown() override
    {
        if (drive)
            drive->Release();
        MmcDriveTest::TearDown();
    }
    // Runs one check with options that are zero apart from discAtOnce. Clearing the feedback first
    // means that the ids read afterwards belong to this call alone.
    bool check(LayoutDisc& disc, std::uint32_t flags, bool discAtOnce = false)
    {
        WriteOptions options{};
        options.discAtOnce = discAtOnce;
        seen.clear();
        return drive->CanDiscBeWritten(&disc, &options, flags);
    }
    // One session of one track of 4 blocks of 2048 bytes, its stream as given.
    LayoutTrack& oneTrack(LayoutDisc& disc, std::uint64_t content, std::uint64_t size)
    {
        // Track number 7 differs from its index 0, so a message that names TRACK 7 must have taken
        // the number and not the position.
        LayoutTrack& t = disc.addTrack(disc.addSession(), 7, 4);
        t.stream = Ref<ScriptedStream>::adopt(new ScriptedStream(content, size));
        return t;
    }

    WriterFeedback seen;
    MediaDriver record{};
    MediaOpTable cdr{};
    orbx::ICDWriter* drive = nullptr;
};

// The length of a test track in bytes: 4 blocks of 2048 make 8192.
constexpr std::uint64_t kTrackBytes = 4 * 2048;

TEST_F(PreWriteCheck, EachTrackStreamIsCheckedAsTheFlagsAsk)
{
    // What is broken in the track before the check; the loop below applies it to an otherwise good
    // layout.
    enum Fault { None, NoStream, NoRewind, ReadFails, FormTwo };
    // Flag 1 has the stream read through, and flag 2 lets problems found in that reading pass. ids
    // holds the messages expected in order, and result the answer of the check.
    struct Case {
        const char* name;
        std::uint64_t content, size;
        Fault fault;
        std::uint32_t flags;
        std::vector<std::int32_t> ids;
        bool result;
    };
    // An overstated size is noticed just when the stream is read: flags 1 and 3 find 8192 bytes
    // instead of 8292 and report -36, while flag 2 alone reports nothing. Flag 3 turns that -36
    // into a pass. One byte too few gives message 53 and still passes, and so does a missing
    // stream with -35. A failed read brings two messages, -38 for the read and -36 for the length.
    const Case cases[] = {
        {"as long as the track", kTrackBytes, kTrackBytes, None, 0, {}, true},
        {"one byte shorter", kTrackBytes - 1, kTrackBytes - 1, None, 0, {53}, true},
        {"read through, exact", kTrackBytes, kTrackBytes, None, 1, {}, true},
        {"GetSize overstated, read through", kTrackBytes, kTrackBytes + 100, None, 1, {-36}, false},
        {"GetSize overstated, problems pass", kTrackBytes, kTrackBytes + 100, None, 3, {-36}, true},
        {"GetSize overstated, not read", kTrackBytes, kTrackBytes + 100, None, 2, {}, true},
        {"rewind fails, problems pass alone", kTrackBytes, kTrackBytes, NoRewind, 2, {-37}, false},
        {"rewind fails, read through", kTrackBytes, kTrackBytes, NoRewind, 1, {-37, -37}, false},
        {"read fails", kTrackBytes, kTrackBytes, ReadFails, 1, {-38, -36}, false},
        {"read fails, problems pass", kTrackBytes, kTrackBytes, ReadFails, 3, {-38, -36}, true},
        {"no stream", 0, 0, NoStream, 1, {-35}, true},
        {"form 2, which no writer sends", kTrackBytes, kTrackBytes, FormTwo, 0, {-37}, false},
        {"form 2 is no stream problem", kTrackBytes, kTrackBytes, FormTwo, 3, {-37}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDisc disc;
        LayoutTrack& track = oneTrack(disc, c.content, c.size);
        if (c.fault == NoStream)
            track.stream.reset();
        if (c.fault == NoRewind)
            track.stream->rewinds = false;
        if (c.fault == ReadFails)
            track.stream->failReads = true;
        // This fault sits in the track and not in its stream. It shares -37 with the failed
        // rewind, yet flag 3, which lets the read problems through, does not excuse it.
        if (c.fault == FormTwo)
            track.sectorFormat = 12;
        EXPECT_EQ(check(disc, c.flags), c.result);
        EXPECT_EQ(seen.ids(), c.ids);
        for (const auto& m : seen.messages) {
            EXPECT_EQ(m.c1, 2);
            // Message 53 is sent with 2 as its second channel value and the errors with 1; the
            // track number is checked on the errors.
            EXPECT_EQ(m.c2, m.id == 53 ? 2 : 1);
            if (m.id != 53) {
                EXPECT_EQ(m.value("TRACK"), 7);
            }
        }
        // The last error must be that of the last message. For the failed read with {-38, -36} it
        // is -36.
        if (!c.result) {
            EXPECT_EQ(ORBX_GetLastError(), c.ids.back());
        }
        EXPECT_EQ(g_capsCalls, 0) << "no capability query without disc-at-once";
    }
}

// Each case changes one thing in a good layout or in the writer and expects at most one message,
// so the first finding ends the check. The count of capability queries shows how far it got.
TEST_F(PreWriteCheck, TheLayoutAndTheWriterAreCheckedBeforeAnyTrack)
{
    enum Change { Nothing, NoSession, CapsFail, NoDao, NoSao, NoRealSao, TwoSingle, Empty, Full, DoubleRun };
    struct Case {
        const char* name;
        Change change;
        bool discAtOnce;
        std::vector<std::int32_t> ids;
        int capsCalls;
    };
    // Without a writable session the answer is -44 before the capabilities are asked for, hence 0
    // calls. The other disc-at-once rows ask exactly once, and the rows without disc-at-once do
    // not ask.
    const Case cases[] = {
        {"a good layout at once", Nothing, true, {}, 1},
        {"no session to write", NoSession, true, {-44}, 0},
        {"the capabilities cannot be read", CapsFail, true, {-45}, 1},
        {"no disc-at-once", NoDao, true, {-33}, 1},
        {"no session-at-once, disc left open", NoSao, true, {-58}, 1},
        {"no later session at once", NoRealSao, true, {-58}, 1},
        {"two sessions, not multisession", TwoSingle, false, {-30}, 0},
        {"a session without tracks", Empty, false, {-29}, 0},
        {"the medium is too small", Full, false, {-34}, 0},
        {"the second session is checked too", DoubleRun, false, {-35}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutDisc disc;
        oneTrack(disc, kTrackBytes, kTrackBytes);
        // SetUp runs once for the whole table, so each case restores the script itself; otherwise
        // a capability removed by one row would still be missing in the next.
        g_caps = WriterCaps{};
        g_caps.dao = g_caps.sao = g_caps.realSao = 1;
        g_capsAnswer = true;
        g_capsCalls = 0;
        switch (c.change) {
        case Nothing: break;
        case NoSession: disc.first = -1; break;
        case CapsFail: g_capsAnswer = false; break;
        case NoDao: g_caps.dao = 0; break;
        // Session-at-once matters here because the disc is left open: dao stays 1, and finalized
        // is cleared together with sao.
        case NoSao:
            g_caps.sao = 0;
            disc.finalized = false;
            break;
        // sao stays 1 in this case. The layout is an open multisession disc with a second session,
        // so the -58 comes from realSao alone.
        case NoRealSao:
            g_caps.realSao = 0;
            disc.multisession = true;
            disc.finalized = false;
            oneTrack(disc, kTrackBytes, kTrackBytes);
            break;
        case TwoSingle: oneTrack(disc, kTrackBytes, kTrackBytes); break;
        // multisession is set so that two sessions are allowed; otherwise -30 would be reported
        // instead of the -29 for the empty one.
        case Empty: disc.addSession(); disc.multisession = true; break;
        // A negative number of free blocks counts as too little room for the 4 blocks and not as
        // an unknown size.
        case Full: disc.freeBlocks = -1; break;
        // The first session is good and the second has a track without a stream, so -35 can come
        // from the second session alone.
        case DoubleRun:
            disc.multisession = true;
            oneTrack(disc, 0, 0).stream.reset();
            break;
        }
        // The check fails for every case with a message except -35: a missing stream is reported,
        // but the disc may still be written.
        EXPECT_EQ(check(disc, 0, c.discAtOnce), c.ids.empty() || c.ids == std::vector<std::int32_t>{-35});
        EXPECT_EQ(seen.ids(), c.ids);
        EXPECT_EQ(g_capsCalls, c.capsCalls);
    }
}

// The drive's waits pass no real time: a sleep moves the module's clock.
devtest::VirtualBus* g_bus = nullptr;
void fakeSleep(std::uint32_t ms)
{
    if (g_bus)
        g_bus->advanceClock(ms);
    // No real time passes in a faked wait, so a loop that polls would keep its processor busy;
    // yielding gives other threads a chance to run between two polls.
    std::this_thread::yield();
}

class Erasing : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&seen, filters));
        // The bus is set before the sleep function is replaced, so the first faked wait already
        // has a clock to move.
        g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
    }
    void TearDown() override
    {
        // Disc and drive go while the faked sleep is still in place, so a wait during their
        // release would move the virtual clock too. The real sleep comes back next, and the bus
        // pointer is cleared last.
        disc.reset();
        if (drive)
            drive->Release();
        tavu::win32::setSleepFunction(previousSleep);
        g_bus = nullptr;
        MmcDriveTest::TearDown();
    }
    // Loads a scenario with the given medium and makes a drive and a disc for it. An earlier drive
    // must have been released and set to null before, since the pointer is overwritten here.
    void open(const std::string& medium)
    {
        targets = 1;
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                             "Product=VIRTUAL RW\nImage=t0.img\n" + medium));
        drive = disctest::openWriterDrive(manager);
        ASSERT_NE(drive, nullptr);
        std::int32_t error = -1;
        disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
        ASSERT_TRUE(disc);
        // Opening sends commands and may send messages; both logs are emptied so that a test sees
        // what EraseDisc does and nothing from before.
        bus.clearLog();
        seen.clear();
    }

    WriterFeedback seen;
    orbx::ICDWriter* drive = nullptr;
    Ref<orbx::ICDR> disc;
    tavu::win32::SleepFunction previousSleep = nullptr;
};

// A complete CD-RW with one session and one track of 300 written blocks, so there is something to
// erase.
constexpr const char* kWrittenCdRw = "Medium=CD-RW\nStatus=complete\nTracks=1\n[Adapter0.Target0.Track1]\nSession=1\n"
                                     "Start=0\nSize=300\nWritten=300\n";

TEST_F(Erasing, ABlankOfTheModeWithProgressOnItsChannel)
{
    for (std::uint8_t mode : {1, 0}) {
        SCOPED_TRACE(int(mode));
        // The second pass needs a written disc again, so the first disc and drive are released
        // before the scenario is reloaded. Setting drive to null keeps TearDown from releasing it
        // twice should the new opening fail.
        if (drive) {
            disc.reset();
            drive->Release();
            drive = nullptr;
        }
        open(kWrittenCdRw);
        ASSERT_TRUE(drive->EraseDisc(disc.get(), mode));
        // 0xA1 is the MMC command BLANK; exactly one may be sent for an erase.
        const std::vector<devtest::Bytes> blanks = cdbsOf(0xA1);
        ASSERT_EQ(blanks.size(), 1u);
        // In byte 1 of the command, 0x10 is the immediate bit and the low bits are the blanking
        // type. Mode 1 gives 0x11, a minimal blank, and mode 0 gives 0x10, a full one.
        EXPECT_EQ(blanks[0][1], mode ? 0x11 : 0x10) << "immediate, minimal or full";
        // A successful erase sends 78, then 71, then 70. The two error ids are in the filter so
        // that their appearance would break the comparison.
        EXPECT_EQ(seen.idsAmong({78, -72, -63, 71, 70}), (std::vector<std::int32_t>{78, 71, 70}));
        for (const auto& m : seen.messages)
            if (m.id == 78 || m.id == 71 || m.id == 70) {
                EXPECT_EQ(m.c1, 25);
            }
        const std::vector<std::int32_t> channels = seen.channels();
        EXPECT_NE(std::find(channels.begin(), channels.end(), 25), channels.end());
    }
}

TEST_F(Erasing, ARefusedBlankCarriesItsSenseAndEndsTheErase)
{
    open(kWrittenCdRw);
    refuse(0xA1);
    EXPECT_FALSE(drive->EraseDisc(disc.get(), 1));
    // Compared with a successful erase, 71 is replaced by -72 with the drive's sense data and -63
    // for the erase as a whole; 70 still closes the run.
    EXPECT_EQ(seen.idsAmong({78, -72, -63, 71, 70}), (std::vector<std::int32_t>{78, -72, -63, 70}));
    const WriterFeedback::Message* blank = seen.find(-72);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->c1, 25);
    // Sense key 5 with 0x24 and 0 is SCSI's illegal request with an invalid field in the command,
    // the answer that the refused blank gets here.
    EXPECT_EQ(blank->value("SENSEKEY"), 5);
    EXPECT_EQ(blank->value("ASC"), 0x24);
    EXPECT_EQ(blank->value("ASCQ"), 0);
    // 70 is sent after -63 but is not an error, so it leaves the last error in place.
    EXPECT_EQ(ORBX_GetLastError(), -63) << "the last error message sent";
}

TEST_F(Erasing, AWriteOnceOrASwappedMediumIsNotErased)
{
    open("Medium=CD-R\nStatus=complete\nTracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n"
         "Written=300\n");
    EXPECT_FALSE(drive->EraseDisc(disc.get(), 1));
    // The full list is compared here and not a filtered one. The erase stops after -62, and the
    // closing 70 does not come, because no blanking was begun.
    EXPECT_EQ(seen.ids(), (std::vector<std::int32_t>{78, -62}));
    EXPECT_TRUE(cdbsOf(0xA1).empty());

    disc.reset();
    drive->Release();
    drive = nullptr;
    open(kWrittenCdRw);
    // A new scenario with another image is loaded under the open drive. The disc object still
    // stands for the earlier medium, so the erase has to notice the change and stop with -61
    // although the new medium is a CD-RW as well.
    ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nVendor=EMUDRV\n"
                         "Product=VIRTUAL RW\nImage=t1.img\nMedium=CD-RW\n"));
    seen.clear();
    EXPECT_FALSE(drive->EraseDisc(disc.get(), 1));
    EXPECT_EQ(seen.ids(), (std::vector<std::int32_t>{78, -61}));
    EXPECT_EQ(ORBX_GetLastError(), -61);
}

// A medium that is formatted instead of blanked, with a random-access area of listed formats.
class ListedFormat final : public orbx::CInterface_Impl<orbx::IRAAreaFormat, orbx::iid::RAAreaFormat> {
public:
    ListedFormat(std::uint8_t kind, std::uint8_t variant) : kind_(kind), variant_(variant) {}
    std::uint8_t GetKind() override { return kind_; }
    std::uint8_t GetVariant() override { return variant_; }
    // The sizes are the same for each format and the ranges are all zero, so kind and variant are
    // the only values by which the erase can tell formats apart.
    std::uint64_t GetBlockCount() override { return 1000; }
    std::uint64_t GetBlockSize() override { return 2048; }
    std::uint64_t GetBlockingFactor() override { return 32; }
    std::uint64_t GetFirstRangeStart() override { return 0; }
    std::uint64_t GetFirstRangeEnd() override { return 0; }
    std::uint64_t GetFirstRangeLength() override { return 0; }
    std::uint64_t GetSecondRangeStart() override { return 0; }
    std::uint64_t GetSecondRangeEnd() override { return 0; }
    std::uint64_t GetSecondRangeLength() override { return 0; }
    void DeletingDestructor(std::uint32_t) override { delete this; }

private:
    std::uint8_t kind_, variant_;
};

// An area of which just EnumFormats and Format do any work; reading, writing and verifying answer
// false. An erase that went by anything but formatting would therefore get nowhere.
class ScriptedArea final : public orbx::CInterface_Impl<orbx::IRAArea, orbx::iid::RAArea> {
public:
    bool IsDiscChanged() override { return false; }
    bool IsWritable() override { return true; }
    bool CanOpenForWriting() override { return true; }
    std::uint64_t GetRAStart() override { return 0; }
    std::uint64_t GetRAEnd() override { return 0; }
    std::uint64_t GetRALength() override { return 0; }
    std::uint64_t GetRABlockSize() override { return 2048; }
    std::uint64_t GetBlockingFactor() override { return 32; }
    std::uint64_t GetMaxTransferBlocks() override { return 32; }
    std::uint64_t GetRecordedEnd() override { return 0; }
    std::uint64_t GetAreaEnd() override { return 0; }
    std::uint64_t GetUnrecordedLength() override { return 0; }
    std::uint32_t GetOpenMode() override { return 0; }
    bool IsOpenForReading() override { return false; }
    bool Write(std::uint64_t, const void*, std::uint64_t) override { return false; }
    bool Read(std::uint64_t, void*, std::uint64_t) override { return false; }
    bool Verify(std::uint64_t, const void*, std::uint64_t) override { return false; }
    bool WriteAndVerify(std::uint64_t, const void*, std::uint64_t) override { return false; }
    bool IsReadable() override { return false; }
    // Each call builds new format objects in the order of formats. That order matters, as the
    // first fitting one must be chosen.
    orbx::IEnum* EnumFormats() override
    {
        std::vector<orbx::IInterface*> list;
        for (auto [kind, variant] : formats)
            list.push_back(new ListedFormat(kind, variant));
        return new orbx::CEnumInterfaceCollHolder<std::vector<orbx::IInterface*>>(std::move(list));
    }
    // The request is noted before the scripted answer is given, so a format that fails still
    // appears in formatted.
    bool Format(orbx::IRAAreaFormat* format) override
    {
        formatted.push_back({format->GetKind(), format->GetVariant()});
        return formatAnswer;
    }
    std::uint64_t GetAreaStart() override { return 0; }
    std::uint64_t GetAreaRecordedEnd() override { return 0; }
    std::uint64_t GetRecordedLength() override { return 0; }
    bool IsFormatIncomplete() override { return false; }
    void SetWrittenEnd(std::uint64_t) override {}

    std::vector<std::pair<std::uint8_t, std::uint8_t>> formats, formatted;
    bool formatAnswer = true;
};

class AreaTrack final : public orbxtest::TrackStub {
public:
    // The area is offered as a further interface of the track, with a reference for the caller.
    // Without an area, or for another interface number, the stub decides.
    bool QueryInterface(std::int32_t n, void** out) override
    {
        if (n == orbx::iid::RAArea && area) {
            area->AddRef();
            *out = static_cast<orbx::IRAArea*>(area);
            return true;
        }
        return TrackStub::QueryInterface(n, out);
    }
    // Borrowed: the test holds the area's first reference and must release it after the disc that
    // contains this track.
    ScriptedArea* area = nullptr;
};

class FormattedDisc final : public orbxtest::CDRStub {
public:
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        return kind == 2 && n == orbx::iid::DiscType ? new orbxtest::DiscTypeFake({kBdRRr, false, true}) : nullptr;
    }
    std::int32_t GetDiscType() override { return kBdRRr; }
    bool IsAttached() override { return true; }
    bool IsErasable() override { return true; }
    // The track is a member of the disc, so the pointer is good while the disc lives. The added
    // reference matches the one that the caller gives back.
    orbx::ITrack* GetTrack(std::int32_t i) override
    {
        if (i != 0)
            return nullptr;
        track.AddRef();
        return &track;
    }
    AreaTrack track;
};

TEST_F(Erasing, AFormattedTypeTakesTheFirstFormatOfTheModeWithoutFlags)
{
    targets = 1;
    // The drive is opened on an ordinary CD-ROM scenario; the disc to erase is a fake that says it
    // is attached and erasable.
    ASSERT_TRUE(bus.load(devtest::cdRomScenario()));
    drive = disctest::openWriterDrive(manager);
    ASSERT_NE(drive, nullptr);
    struct Case {
        std::vector<std::pair<std::uint8_t, std::uint8_t>> formats;
        bool formatAnswer;
        std::vector<std::int32_t> ids;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> formatted;
    };
    // The mode 0x31 is compared with the kind. In the first row {0x00, 0} has another kind and
    // {0x31, 1} a variant other than 0, so the third entry is taken, and the equal fourth is not
    // formatted as well. In the last row nothing fits, which gives -62 without a call to Format.
    const Case cases[] = {
        {{{0x00, 0}, {0x31, 1}, {0x31, 0}, {0x31, 0}}, true, {78, 71, 70}, {{0x31, 0}}},
        {{{0x31, 0}}, false, {78, -63, 70}, {{0x31, 0}}},
        {{{0x00, 0}, {0x31, 1}}, true, {78, -62}, {}},
    };
    for (const Case& c : cases) {
        auto* area = new ScriptedArea;
        area->formats = c.formats;
        area->formatAnswer = c.formatAnswer;
        auto* fake = new FormattedDisc;
        fake->track.area = area;
        seen.clear();
        // 70 also ends a run whose format failed, so it does not prove success by itself: the
        // second row ends with 70 and must still return false.
        EXPECT_EQ(drive->EraseDisc(fake, 0x31), c.ids.back() == 70 && c.formatAnswer);
        EXPECT_EQ(seen.ids(), c.ids);
        EXPECT_EQ(area->formatted, c.formatted);
        // The test's own reference is the one left. A higher count would mean that the erase kept
        // the area after its query.
        EXPECT_EQ(disctest::countOf(area), 1) << "the erase gave its references back";
        // The disc is released first because its track points to the area without holding a
        // reference.
        fake->Release();
        area->Release();
    }
}

} // namespace
