// The drive object's session writers on blank virtual CD-Rs and DVD-Rs: a disc layout made
// through the disc object as a host makes it, one session written at once or track by track,
// judged by the commands in the module's log, the messages and what the medium holds.
// SessionAtOnceAudioPair is the Wine half of a pair: with ORBX_SAO_OUT set it writes the sox
// tone to a medium in that folder, which cmp compares with the tone on Linux.
#include "DiscTestSupport.h"
#include "DriveObjectSupport.h"
#include "WriteFeedback.h"

#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/CCDWriter_Impl.h"
#include "orbx/IAudioTrack.h"
#include "orbx/ICDR.h"
#include "orbx/IDataTrack.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/DriverContext.h"
#include "orbx/WriteOptions.h"
#include "orbx/IReadStream.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef ORBX_SAO_AUDIO
#define ORBX_SAO_AUDIO ""
#endif

namespace {

using disctest::Bytes;
using orbx::Ref;

// The bytes in one block: 2048 of user data for a data track, 2352 for audio, which is 588 stereo
// samples of 4 bytes. Expected sizes below are block counts multiplied by these.
constexpr std::uint32_t kData = 2048, kAudio = 2352;

// The sleep hook is a plain function pointer and can capture nothing, so the fixture puts its bus
// here in SetUp. TearDown clears it again once the hook is out of use.
devtest::VirtualBus* g_bus = nullptr;
// Waiting in the library moves the virtual bus's clock by the same number of milliseconds instead
// of taking real time, so timeouts and drive delays pass at once.
void fakeSleep(std::uint32_t ms)
{
    if (g_bus)
        g_bus->advanceClock(ms);
    // No real time passes here, so a loop that polls and sleeps would spin. The yield gives
    // another thread its turn.
    std::this_thread::yield();
}
// The same value on each call, so an interval measured with this clock comes out as zero. The LL
// suffix makes the product, 4,000,000,000,000,000, a 64-bit one.
std::int64_t fakeClock() { return 4000000000LL * 1000000; }

// Bytes that fail after `good` of them: a source whose medium went bad under it.
class FailingStream final : public orbx::CThreadSafeInterface_Impl<orbx::IReadStream, orbx::iid::ReadStream> {
public:
    // Only a reference to the bytes is kept, so the caller's buffer must outlive the stream.
    // `good` must not be above the buffer's size, because Read copies up to that limit without
    // comparing it with the size.
    FailingStream(const Bytes& bytes, std::uint64_t good) : bytes_(bytes), good_(good) {}
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        // The failure shows on the first read that starts at the limit, not on the one that
        // reaches it. With good = 2048, a read of 4096 at position 0 returns 2048 and HasFailed is
        // still false; the next read returns 0 and sets the flag.
        if (position_ >= good_) {
            failed_ = true;
            return 0;
        }
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, good_ - position_));
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    // Measured against the full size, not the good part. With `good` below the size the position
    // never gets to the end, so a reader that stops gets its reason from HasFailed and not from
    // here.
    bool IsEOF() override { return position_ >= bytes_.size(); }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override { return Read(buffer, length) == length; }
    bool Skip(std::uint32_t length) override
    {
        // The comma expression sets the flag and returns false. A skip past the limit moves
        // nothing: the position stays where it was.
        if (position_ + length > good_)
            return failed_ = true, false;
        position_ += length;
        return true;
    }
    // The full length, with the bytes that cannot be read counted in, so a track made from this
    // stream is laid out as if the data were whole.
    std::uint64_t GetSize() override { return bytes_.size(); }
    bool Rewind() override
    {
        // Going back also clears the failure, so the good part can be read a second time and the
        // stream fails again at the same place.
        position_ = 0;
        failed_ = false;
        return true;
    }
    bool IsReadable() override { return true; }

private:
    const Bytes& bytes_;
    std::uint64_t good_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

// "EndSAO" counted on the way to the driver's own; "CloseTrack" refused.
int g_endSaoCalls = 0;
// Holds the driver's own entry while countedEndSao stands in the table. It must be set before the
// table is changed, since the counting function calls through it without a check.
bool (*g_endSao)(MediaObject*, orbx::IInterface*, MediaProgress, void*) = nullptr;
bool countedEndSao(MediaObject* object, orbx::IInterface* session, MediaProgress progress, void* argument)
{
    ++g_endSaoCalls;
    return g_endSao(object, session, progress, argument);
}
// Stands in for the driver's close of a track. It sends no command, so a close that fails this way
// leaves no entry in the log.
bool refusedCloseTrack(MediaObject*, orbx::IInterface*, const WriteOptions*, bool, std::uint32_t, std::uint32_t)
{
    return false;
}

// A case calls open for a blank medium, addTrack for its tracks, setOptions to bring the drive's
// write parameters in line, and then a session writer through `drive`. Cases that loop open a new
// drive and medium in each round, while feedback, options and bus stay the same objects
// throughout.
class SessionWriting : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the bus and the manager used below are its members.
        MmcDriveTest::SetUp();
        g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
        previousClock = tavu::win32::setClockFunction(fakeClock);
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&feedback, filters));
        options.bufferBytes = 4 * 1024 * 1024;
        options.readMode = 4;
    }
    void TearDown() override
    {
        // The drive goes first, while the feedback and the replaced sleep and clock are still in
        // place for whatever its release sets off. The bus pointer is cleared after the real sleep
        // is back.
        closeDrive();
        manager->SetFeedback(nullptr, nullptr);
        tavu::win32::setSleepFunction(previousSleep);
        tavu::win32::setClockFunction(previousClock);
        g_bus = nullptr;
        MmcDriveTest::TearDown();
    }
    // The tracks, session, disc and drive of the last open given back, so that a case can open
    // its own.
    void closeDrive()
    {
        // Given back from the inside out: tracks, session, disc, then the drive. Calling it again
        // does nothing, because the references are empty and `writer` is null by then; TearDown
        // relies on this after a case that closed its drive itself.
        tracks.clear();
        session.reset();
        disc.reset();
        if (writer) {
            writer->Release();
            writer = nullptr;
        }
    }
    // A blank medium of the kind in a drive of the given driver, its disc object with one
    // session being prepared; image: the medium's file (default t0.img in the bus folder).
    // The recorder class is the one the library picks for a fast MMC writer: its end of a
    // session written at once flushes the drive, where the adapter's default class has none.
    void open(const std::string& medium, std::int32_t discType, const MediaDriver& driver = kMmcWriterDriver,
              std::string image = "")
    {
        constexpr float kMmcRecorderClass = 56;
        if (image.empty())
            image = bus.folder.file("t0.img");
        // Rounds of one test share the default file name, so the image of the round before has to
        // go or the medium would not start blank. The result is ignored, as there may be no such
        // file yet.
        DeleteFileA(image.c_str());
        imagePath = image;
        targets = 1;
        // The scenario describes one adapter with one drive. The transfer limit of 65536 bytes
        // decides the size of a WRITE: 32 blocks of 2048 bytes, a number the track-at-once test
        // checks.
        ASSERT_TRUE(bus.load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n[Adapter0.Target0]\n"
                             "Vendor=EMUDRV\nProduct=VIRTUAL RW\nMedium=" +
                             medium + "\nImage=" + image + "\n"));
        DriverContext* opened = nullptr;
        writer = disctest::openWriterDrive(manager, driver, &opened, 0, kMmcRecorderClass);
        ASSERT_NE(writer, nullptr);
        context = opened;
        // The same object as `writer`, seen as its implementation so that the session writers can
        // be called directly. It carries no reference of its own, so closeDrive does not release
        // it.
        drive = static_cast<orbx::CCDWriter_Impl*>(writer);
        dt = discType;
        std::int32_t error = -1;
        // CreateDisc hands over a reference and adopt takes it without adding another; the same
        // goes for the session below. The test that expects a final count of zero depends on this.
        disc = Ref<orbx::ICDR>::adopt(writer->CreateDisc(0, &error));
        ASSERT_TRUE(disc);
        session = Ref<orbx::ISession>::adopt(disc->CreateSession());
        ASSERT_TRUE(session);
    }
    // A track of the type with the data (kept alive by the caller), or without any.
    orbx::ITrack* addTrack(std::int32_t type, orbx::IReadStream* data)
    {
        // Type 3 is audio and takes the audio interface; other types take the data interface. The
        // pointer that comes back is the interface asked for, so the casts further down must
        // follow the same choice.
        const std::int32_t face = type == 3 ? orbx::iid::AudioTrack : orbx::iid::DataTrack;
        auto* made = static_cast<orbx::IInterface*>(session->CreateTrack(type, face));
        EXPECT_NE(made, nullptr);
        if (!made)
            return nullptr;
        if (data) {
            const bool attached = type == 3 ? static_cast<orbx::IAudioTrack*>(made)->AttachData(data)
                                            : static_cast<orbx::IDataTrack*>(made)->AttachData(data);
            EXPECT_TRUE(attached);
        }
        // The ITrack interface is asked for before the first pointer is released, so the track is
        // held throughout. The reference gained goes into `tracks`, and the pointer returned is
        // borrowed: it is good until closeDrive or a case clears that list.
        void* track = nullptr;
        made->QueryInterface(orbx::iid::Track, &track);
        made->Release();
        tracks.push_back(Ref<orbx::ITrack>::adopt(static_cast<orbx::ITrack*>(track)));
        return tracks.back().get();
    }
    // A reference to the table the open drive works with, not a copy, so a case can put its own
    // function into an entry and the next write will call it. It needs an open drive and the disc
    // type that open stored.
    MediaOpTable& table() { return *context->mediaObjects[dt]->table; }
    // The drive's write parameters from the options, as the disc write sets them first.
    void setOptions() { ASSERT_TRUE(table().setWriteOptions(context->mediaObjects[dt], disc.get(), &options)); }
    // Reads the image file as it stands now. Block 0 of the file is address 0 of the disc, so the
    // first pregap, at negative addresses, does not appear in it.
    Bytes medium() { return disctest::readFile(std::wstring(imagePath.begin(), imagePath.end())); }
    // Keeps the order of the log, so the last element is the latest time the command was sent.
    std::vector<devtest::LogEntry> entriesOf(int opcode)
    {
        std::vector<devtest::LogEntry> found;
        for (const devtest::LogEntry& e : log())
            if (e.opcode == opcode)
                found.push_back(e);
        return found;
    }
    // The position of the first entry with this opcode in the whole log, or -1. It can be compared
    // with another command's position, and bus.logDataOut takes it as well.
    int indexOf(int opcode)
    {
        const std::vector<devtest::LogEntry> all = log();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].opcode == opcode)
                return int(i);
        return -1;
    }
    // A WRITE(10) carries its address in bytes 2 to 5, highest byte first. The result is unsigned,
    // so address -150 reads as 0xFFFFFF6A.
    static std::uint32_t lbaOf(const Bytes& cdb)
    {
        return std::uint32_t(cdb[2]) << 24 | std::uint32_t(cdb[3]) << 16 | std::uint32_t(cdb[4]) << 8 | cdb[5];
    }

    disctest::WriteFeedback feedback;
    orbx::ICDWriter* writer = nullptr;
    orbx::CCDWriter_Impl* drive = nullptr;
    DriverContext* context = nullptr;
    std::int32_t dt = 0;
    Ref<orbx::ICDR> disc;
    Ref<orbx::ISession> session;
    std::vector<Ref<orbx::ITrack>> tracks;
    // Fields a case does not set are zero. The object outlives closeDrive, so a loop that varies a
    // field must set it in each round, and setOptions has to follow the change for the drive to
    // learn of it.
    WriteOptions options{};
    std::string imagePath;
    tavu::win32::SleepFunction previousSleep = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
};

// The sox tone of the pair (1,000 blocks of samples), or a pattern of that size without sox.
Bytes audioSamples()
{
    const std::string sox = ORBX_SAO_AUDIO;
    if (!sox.empty()) {
        Bytes samples = disctest::readFile(disctest::windowsPathOf(sox));
        // A file that is missing or empty is no failure; the pattern below takes its place. A tone
        // of another length is not caught here but by the size check in the test.
        if (!samples.empty())
            return samples;
    }
    return disctest::patternBlocks(1000, kAudio);
}

TEST_F(SessionWriting, SessionAtOnceAudioPair)
{
    const std::wstring out = disctest::windowsPathFromEnv("ORBX_SAO_OUT");
    const Bytes samples = audioSamples();
    ASSERT_EQ(samples.size(), 1000u * kAudio);
    open("CD-R", kCdR, kMmcWriterDriver, out.empty() ? "" : std::string(out.begin(), out.end()) + "\\sao-audio.img");
    Ref<orbx::IReadStream> data = disctest::bytesOver(samples);
    orbx::ITrack* track = addTrack(3, data.get());
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->GetStart(), 0);
    ASSERT_EQ(track->GetPregap(), 150);
    ASSERT_EQ(track->GetLength(), 1000);
    // Must come before setOptions, which passes the options on to the drive. SetUp chose the value
    // for data tracks.
    options.readMode = 0;
    setOptions();
    bus.setLogDataOutLimit(0, 0, 4096);
    // Opening the drive and setting the options have left commands and messages behind. Without
    // clearing them, the counts and first positions below would not speak of the write alone.
    bus.clearLog();
    feedback.clear();

    ASSERT_TRUE(drive->WriteSessionSAO(disc.get(), 0, &options));

    // 0x5D is SEND CUE SHEET, which tells the drive the layout of the whole session before any
    // data. It must be sent exactly once.
    const std::vector<devtest::LogEntry> sheets = entriesOf(0x5D);
    ASSERT_EQ(sheets.size(), 1u);
    const Bytes sheet = bus.logDataOut(indexOf(0x5D));
    // Four entries of 8 bytes each. Entry i starts at byte 8 * i, and its last three bytes are the
    // time that `msf` cuts out.
    ASSERT_EQ(sheet.size(), 32u) << "lead-in, index 0 and 1 of track 1, lead-out";
    // Entries: control/ADR, track, index, data form, SCMS, minutes, seconds, frames.
    auto msf = [&](int i) { return Bytes(sheet.begin() + 8 * i + 5, sheet.begin() + 8 * i + 8); };
    EXPECT_EQ(sheet[8 + 1], 1);
    EXPECT_EQ(sheet[8 + 2], 0) << "index 0";
    EXPECT_EQ(msf(1), (Bytes{0, 0, 0}));
    EXPECT_EQ(sheet[16 + 2], 1) << "index 1";
    // Index 1 follows the pregap of 150 blocks, and at 75 blocks a second that is 2 seconds.
    EXPECT_EQ(msf(2), (Bytes{0, 2, 0}));
    EXPECT_EQ(sheet[24 + 1], 0xAA) << "lead-out";
    // 150 blocks of pregap and 1000 of audio make 1150, which is 15 * 75 + 25: 15 seconds and 25
    // frames.
    EXPECT_EQ(msf(3), (Bytes{0, 15, 25}));
    const std::vector<Bytes> writes = cdbsOf(0x2A);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(lbaOf(writes[0]), 0xFFFFFF6Au) << "the first pregap goes first";
    EXPECT_LT(indexOf(0x5D), indexOf(0x2A));

    // Message 60 is among the ids asked for but not in the expected list, so the comparison also
    // shows that it did not come.
    EXPECT_EQ(feedback.sequence({39, 75, 37, 40, 65, 66, 36, 41, 60}),
              (std::vector<std::int32_t>{39, 75, 37, 40, 65, 66, 36, 41}));
    const auto* writing = feedback.find(40);
    ASSERT_NE(writing, nullptr);
    EXPECT_EQ((*writing)["TRACK"], 1);
    EXPECT_EQ((*writing)["PREDICTED_START"], -150);
    EXPECT_EQ((*writing)["ACTUAL_START"], -150);
    EXPECT_EQ((*writing)["LENGTH"], std::int32_t(session->GetLength()));
    EXPECT_EQ(feedback.find(39)->level, 3);
    EXPECT_EQ(feedback.find(37)->values.at("DT"), kCdR);
    EXPECT_EQ(feedback.find(65)->values.at("SESSION"), 1);
    EXPECT_TRUE(medium() == samples) << "the medium holds the track's samples and nothing else";
    if (!out.empty()) {
        const std::string saved = std::string(out.begin(), out.end()) + "\\sao-audio.ini";
        EXPECT_TRUE(bus.saveScenario(saved));
    }
}

TEST_F(SessionWriting, SessionAtOnceLengthGivesMinutesSecondsAndFrames)
{
    open("CD-R", kCdR);
    // 4350 blocks of data and 150 of pregap make 4500, which is 60 seconds of 75 blocks. The time
    // must therefore carry over to exactly 1:00:00 and not stop at 60 seconds.
    const Bytes data = disctest::patternBlocks(4500 - 150, kData);
    Ref<orbx::IReadStream> stream = disctest::bytesOver(data);
    addTrack(1, stream.get());
    ASSERT_EQ(session->GetLength(), 4500) << "the pregap and the data";
    setOptions();
    feedback.clear();
    ASSERT_TRUE(drive->WriteSessionSAO(disc.get(), 0, &options));
    const auto* writing = feedback.find(40);
    ASSERT_NE(writing, nullptr);
    EXPECT_EQ((*writing)["MINUTES"], 1);
    EXPECT_EQ((*writing)["SECONDS"], 0);
    EXPECT_EQ((*writing)["FRAMES"], 0);
    const Bytes written = medium();
    ASSERT_GE(written.size(), data.size());
    EXPECT_TRUE(Bytes(written.begin(), written.begin() + std::ptrdiff_t(data.size())) == data);
}

// The host learns the layout of a session written at once as a table, one line per track.
TEST_F(SessionWriting, SessionAtOnceTellsItsTracksAsATable)
{
    open("CD-R", kCdR);
    const Bytes first = disctest::patternBlocks(300, kData), second = disctest::patternBlocks(400, kData);
    Ref<orbx::IReadStream> a = disctest::bytesOver(first), b = disctest::bytesOver(second);
    ASSERT_NE(addTrack(1, a.get()), nullptr);
    ASSERT_NE(addTrack(1, b.get()), nullptr);
    setOptions();
    feedback.clear();
    ASSERT_TRUE(drive->WriteSessionSAO(disc.get(), 0, &options));
    std::vector<std::string> tables;
    // Other texts may come under id 59, so the table is picked out by its first line. Searching
    // backwards from position 0 can match at the start only.
    for (const auto& m : feedback.all)
        if (m.id == 59 && m.text.rfind("TOC\n", 0) == 0)
            tables.push_back(m.text);
    ASSERT_EQ(tables.size(), 1u);
    // Tracks count from 00 here, while the TRACK value of message 40 starts at 1. The second track
    // starts at 300 + 150 = 450 and ends at 450 + 400 = 850, one past its last block. The length
    // line gives that end, without the first pregap.
    EXPECT_EQ(tables[0], "TOC\nTrack\tStart\tEnd\tLength\tPregap\tPostgap\n"
                         "00\t00000\t00300\t00300\t00150\t00000\n"
                         "01\t00450\t00850\t00400\t00150\t00000\n"
                         "Length:850\n");
}

TEST_F(SessionWriting, SessionAtOnceWritesATrackWithoutDataAsZeros)
{
    open("CD-R", kCdR);
    const Bytes data = disctest::patternBlocks(300, kData);
    Ref<orbx::IReadStream> stream = disctest::bytesOver(data);
    addTrack(1, stream.get());
    orbx::ITrack* empty = addTrack(1, nullptr);
    ASSERT_NE(empty, nullptr);
    setOptions();
    ASSERT_TRUE(drive->WriteSessionSAO(disc.get(), 0, &options));
    const Bytes written = medium();
    // The first byte after the empty track, counted from address 0. The zeros checked below thus
    // cover the gap between the two tracks as well as the empty track itself.
    const auto end = std::size_t(empty->GetStart() + empty->GetLength()) * kData;
    ASSERT_GE(written.size(), end);
    EXPECT_TRUE(Bytes(written.begin(), written.begin() + std::ptrdiff_t(data.size())) == data);
    EXPECT_TRUE(std::all_of(written.begin() + std::ptrdiff_t(data.size()), written.begin() + std::ptrdiff_t(end),
                            [](unsigned char b) { return b == 0; }));
}

// The write buffer reports to the drive and holds it: a session written outside a disc write
// must not leave it cached, or the drive outlives the host's last reference.
TEST_F(SessionWriting, ASessionWrittenOnItsOwnLeavesNothingThatHoldsTheDrive)
{
    for (const bool atOnce : {true, false}) {
        open("CD-R", kCdR);
        const Bytes data = disctest::patternBlocks(300, kData);
        Ref<orbx::IReadStream> stream = disctest::bytesOver(data);
        addTrack(1, stream.get());
        setOptions();
        ASSERT_TRUE(atOnce ? drive->WriteSessionSAO(disc.get(), 0, &options)
                           : drive->WriteSessionTAO(disc.get(), 0, &options))
            << atOnce;
        tracks.clear();
        session.reset();
        disc.reset();
        // Tracks, session and disc are gone, so this is the last reference the test knows of, and
        // a count other than 0 means something still holds the drive. The exchange clears `writer`
        // first, so that closeDrive will not release it a second time.
        EXPECT_EQ(std::exchange(writer, nullptr)->Release(), 0) << (atOnce ? "session at once" : "track at once");
    }
}

TEST_F(SessionWriting, ADvdSessionOfAThousandAndOneBlocksEndsOnAWholeEccBlock)
{
    open("DVD-R", kDvdMinusR, kMmcDvdDriver);
    // A DVD ECC block is 16 sectors. 1001 blocks fill 62 of them and 9 sectors of another, so the
    // write must go on to 63 * 16 = 1008, with 7 blocks of zeros at the end.
    const Bytes data = disctest::patternBlocks(1001, kData);
    Ref<orbx::IReadStream> stream = disctest::bytesOver(data);
    addTrack(1, stream.get());
    setOptions();
    bus.clearLog();
    ASSERT_TRUE(drive->WriteSessionSAO(disc.get(), 0, &options));
    std::uint32_t blocks = 0;
    // Bytes 7 and 8 of a WRITE(10) are its length in blocks, so the sum is what was sent to the
    // drive, filling included.
    for (const Bytes& cdb : cdbsOf(0x2A))
        blocks += std::uint32_t(cdb[7]) << 8 | cdb[8];
    EXPECT_EQ(blocks, 1008u);
    const Bytes written = medium();
    ASSERT_EQ(written.size(), 1008u * kData);
    EXPECT_TRUE(Bytes(written.begin(), written.begin() + 1001 * kData) == data);
    EXPECT_TRUE(std::all_of(written.begin() + 1001 * kData, written.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(SessionWriting, SessionAtOnceFailuresAndWhatStillEndsTheSession)
{
    struct Case {
        const char* what;
        int refuseOpcode;  // 0: none
        int abortAtPoll;   // 0: none
        bool result;
        std::vector<std::int32_t> sequence;
        int endSaoCalls;
    };
    // A refused cue sheet still ends the session: endSao is called once although no data went out.
    // An abort during the pre-fill comes before the session is begun, so there is nothing to end
    // and the count stays 0.
    const Case cases[] = {
        {"the cue sheet refused", 0x5D, 0, false, {39, 75, 37, 40, 65, -68, 60}, 1},
        {"an abort while the buffer is pre-filled", 0, 1, false, {39, -66}, 0},
        {"a good write", 0, 0, true, {39, 75, 37, 40, 65, 66, 36, 41}, 1},
    };
    const Bytes data = disctest::patternBlocks(300, kData);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeDrive();
        open("CD-R", kCdR);
        Ref<orbx::IReadStream> stream = disctest::bytesOver(data);
        addTrack(1, stream.get());
        setOptions();
        g_endSaoCalls = 0;
        // The driver's entry is saved before the counting one replaces it. This relies on open
        // giving a table with the driver's own function in it: were the hook of the last round
        // still there, countedEndSao would call itself without end.
        g_endSao = table().endSao;
        table().endSao = countedEndSao;
        if (c.refuseOpcode)
            refuse(c.refuseOpcode);
        bus.clearLog();
        feedback.clear();
        feedback.abortAtPoll = c.abortAtPoll;
        EXPECT_EQ(drive->WriteSessionSAO(disc.get(), 0, &options), c.result);
        EXPECT_EQ(feedback.sequence({39, 75, -66, 37, 40, 65, 66, -68, 36, 41, 60}), c.sequence);
        EXPECT_EQ(g_endSaoCalls, c.endSaoCalls);
        // Both failures strike before the data, so a failed round must show no WRITE at all.
        EXPECT_EQ(cdbsOf(0x2A).empty(), !c.result);
        if (c.refuseOpcode) {
            const auto* failed = feedback.find(-68);
            ASSERT_NE(failed, nullptr);
            // Sense 5/24/00 is an illegal request with an invalid field in the command, the
            // drive's answer to a refused opcode. The message has to carry it to the host
            // unchanged.
            EXPECT_EQ((*failed)["SENSEKEY"], 5);
            EXPECT_EQ((*failed)["ASC"], 0x24);
            EXPECT_EQ((*failed)["ASCQ"], 0);
            bus.clearFaults();
        }
        // The feedback object is kept for the next round, whose closeDrive and open run before the
        // value is set anew. Left as it was, the abort could strike there.
        feedback.abortAtPoll = 0;
    }
}

TEST_F(SessionWriting, AFailedCloseAfterGoodDataFailsTheSessionWithTheDrivesSense)
{
    struct Case {
        const char* what;
        const char* medium;
        std::int32_t discType;
        const MediaDriver* driver;
        bool atOnce;
        int failing;  // the opcode that fails with the sense, each time it is sent
        std::uint8_t key, asc, ascq;
        int refused;  // an opcode refused before the data, or 0
        std::int32_t message;  // with the sense; 0: none
    };
    // The message tells which close failed: -71 when it is the session's, whether by a flush at
    // once or by 0x5B after single tracks, and -70 when it is the flush of one track.
    const Case cases[] = {
        {"CD-R at once, the closing flush", "CD-R", kCdR, &kMmcWriterDriver, true, 0x35, 3, 0x0C, 0, 0, -71},
        {"DVD-R at once, the closing flush", "DVD-R", kDvdMinusR, &kMmcDvdDriver, true, 0x35, 4, 0x44, 0, 0, -71},
        {"CD-R by track, the session's close", "CD-R", kCdR, &kMmcWriterDriver, false, 0x5B, 3, 0x0C, 0, 0, -71},
        {"CD-R by track, the track's flush", "CD-R", kCdR, &kMmcWriterDriver, false, 0x35, 4, 0x08, 0x03, 0, -70},
        {"DVD-R by track, the track's flush", "DVD-R", kDvdMinusR, &kMmcDvdDriver, false, 0x35, 3, 0x0C, 0, 0, -70},
        // A session that never began is still ended, and that close says nothing new.
        {"CD-R at once, the cue sheet refused", "CD-R", kCdR, &kMmcWriterDriver, true, 0x35, 3, 0x0C, 0, 0x5D, 0},
    };
    const Bytes data = disctest::patternBlocks(300, kData);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeDrive();
        open(c.medium, c.discType, *c.driver);
        Ref<orbx::IReadStream> stream = disctest::bytesOver(data);
        addTrack(1, stream.get());
        setOptions();
        // Set up after setOptions, which has to succeed on its own. 0x35 is SYNCHRONIZE CACHE and
        // 0x5B is CLOSE TRACK/SESSION, so the data themselves go through and the fault waits for
        // the end.
        fail(c.failing, devtest::FaultKind::Sense, c.key, c.asc, c.ascq);
        if (c.refused)
            refuse(c.refused);
        bus.clearLog();
        feedback.clear();
        EXPECT_FALSE(c.atOnce ? drive->WriteSessionSAO(disc.get(), 0, &options)
                              : drive->WriteSessionTAO(disc.get(), 0, &options));
        const std::vector<devtest::LogEntry> failed = entriesOf(c.failing);
        ASSERT_FALSE(failed.empty()) << "the close was sent";
        EXPECT_EQ(failed.back().senseKey, c.key);
        // A WRITE is missing exactly in the round whose cue sheet was refused. In the others the
        // failure must come after the data, or the round would not test a close.
        EXPECT_EQ(cdbsOf(0x2A).empty(), c.refused != 0) << "the data went out first";
        // Both counts are checked in each round, so a failed close is reported once, under its own
        // id and not under the other as well.
        EXPECT_EQ(feedback.countOf(-71), c.message == -71 ? 1 : 0);
        EXPECT_EQ(feedback.countOf(-70), c.message == -70 ? 1 : 0);
        if (c.message) {
            const auto* report = feedback.find(c.message);
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->level, 1);
            EXPECT_EQ((*report)["SENSEKEY"], c.key);
            EXPECT_EQ((*report)["ASC"], c.asc);
            EXPECT_EQ((*report)["ASCQ"], c.ascq);
        }
        if (c.message == -71) {
            // The lead-out was under way when the close failed.
            EXPECT_EQ(feedback.sequence({41, -71}), (std::vector<std::int32_t>{41, -71}));
        }
        bus.clearFaults();
    }
}

TEST_F(SessionWriting, TrackAtOncePadsShortTracksAndWritesEmptyOnesAsZeros)
{
    open("CD-R", kCdR);
    // 400 blocks less 1000 bytes, then a track without data.
    const Bytes data = disctest::patternBlocks(400, kData);
    // 400 * 2048 - 1000 = 818,200 bytes. The last block is only partly filled but counts as a
    // whole one, so the track's length stays 400 and the writer has to fill in the missing 1000
    // bytes.
    const Bytes shortData(data.begin(), data.end() - 1000);
    Ref<orbx::IReadStream> stream = disctest::bytesOver(shortData);
    orbx::ITrack* first = addTrack(1, stream.get());
    orbx::ITrack* empty = addTrack(1, nullptr);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(first->GetLength(), 400);
    ASSERT_GE(empty->GetLength(), 300) << "a CD track has at least 300 blocks";
    setOptions();
    bus.clearLog();
    feedback.clear();

    ASSERT_TRUE(drive->WriteSessionTAO(disc.get(), 0, &options));

    const std::vector<Bytes> pages = cdbsOf(0x55);
    ASSERT_FALSE(pages.empty());
    const std::vector<Bytes> writes = cdbsOf(0x2A);
    ASSERT_FALSE(writes.empty());
    // 65536 bytes of transfer limit divided by 2048 make 32 blocks.
    EXPECT_EQ(std::uint32_t(writes[0][7]) << 8 | writes[0][8], 32u) << "one drive transfer a write";
    EXPECT_FALSE(entriesOf(0x35).empty()) << "the tracks' cache flushed";
    const std::vector<Bytes> closes = cdbsOf(0x5B);
    ASSERT_FALSE(closes.empty());
    // The low three bits of byte 2 in CLOSE TRACK/SESSION say what is closed; 2 is the session. It
    // has to be the last close sent.
    EXPECT_EQ(closes.back()[2] & 7, 2) << "the session closed";
    // The second track repeats 39, 75, 40 and 36, while 41 comes once after both.
    EXPECT_EQ(feedback.sequence({39, 75, 37, 40, 36, 41, 60}),
              (std::vector<std::int32_t>{39, 75, 37, 40, 36, 39, 75, 40, 36, 41}))
        << "37 once for the write";
    // Level 2 for a track of its own, where the session written at once gives the same message
    // level 3.
    EXPECT_EQ(feedback.find(39)->level, 2);
    std::vector<std::int32_t> numbers;
    // Overwritten by each message 40, so after the loop it is the start of the last track. The
    // address comes from the message and not from the layout, because the drive decides where the
    // second track begins.
    std::int32_t secondStart = 0;
    for (const auto& m : feedback.all)
        if (m.id == 40) {
            numbers.push_back(m["TRACK"]);
            secondStart = m["ACTUAL_START"];
        }
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2}));

    const Bytes written = medium();
    ASSERT_GE(written.size(), data.size());
    EXPECT_TRUE(Bytes(written.begin(), written.begin() + std::ptrdiff_t(shortData.size())) == shortData);
    EXPECT_TRUE(std::all_of(written.begin() + std::ptrdiff_t(shortData.size()), written.end(),
                            [](unsigned char b) { return b == 0; }))
        << "the short track's last 1000 bytes, the gap and the empty track";
    EXPECT_GE(written.size(), std::size_t(secondStart + empty->GetLength()) * kData)
        << "the track without data written over its length, where the drive put it";
}

// Audio behind data in one session written track by track: the audio track's write parameters
// go to the drive before its first WRITE (raw 2352-byte blocks, an audio track mode), so that
// the drive records it as the audio track it is; the disc read again has both tracks.
TEST_F(SessionWriting, TrackAtOnceAudioBehindDataGetsItsOwnWriteParametersFirst)
{
    open("CD-R", kCdR);
    const Bytes data = disctest::patternBlocks(300, kData);
    const Bytes audio = disctest::patternBlocks(300, kAudio);
    Ref<orbx::IReadStream> dataStream = disctest::bytesOver(data);
    Ref<orbx::IReadStream> audioStream = disctest::bytesOver(audio);
    addTrack(1, dataStream.get());
    addTrack(3, audioStream.get());
    setOptions();
    bus.clearLog();
    ASSERT_TRUE(drive->WriteSessionTAO(disc.get(), 0, &options));

    // The page 05 each WRITE went out under: data block type (byte 4) and track mode (byte 3).
    const std::vector<devtest::LogEntry> all = log();
    // `page` is the log position of the latest write parameters page seen so far, and `pageSelect`
    // is its value at the first audio WRITE. It stays -1 if no such page came before.
    int page = -1, pageSelect = -1;
    std::uint8_t blockType = 0xFF, trackMode = 0xFF;
    std::vector<std::uint32_t> audioWriteBlocks;
    bool audioUnderItsPage = true;
    for (int i = 0; i < int(all.size()); ++i) {
        const devtest::LogEntry& e = all[std::size_t(i)];
        if (e.opcode == 0x55) {
            const Bytes list = bus.logDataOut(i);
            if (list.size() < 8)
                continue;
            // The list starts with a header of 8 bytes, and bytes 6 and 7 give the length of the
            // block descriptors that follow. With none, the page starts at byte 8.
            const std::size_t at = 8 + (std::size_t(list[6]) << 8 | list[7]);
            // The mask drops the upper two bits of the first byte, which are not part of the page
            // code. The size check comes first, because bytes up to at + 4 are read.
            if (list.size() > at + 4 && (list[at] & 0x3F) == 0x05) {
                page = i;
                blockType = list[at + 4] & 0x0F;
                trackMode = list[at + 3] & 0x0F;
            }
            continue;
        }
        if (e.opcode != 0x2A)
            continue;
        const std::uint32_t blocks = std::uint32_t(e.cdb[7]) << 8 | e.cdb[8];
        // Audio is told from data by its size: 27 blocks of audio are 63,504 bytes, and 27 of data
        // are 55,296. Writes that do not fit 2352 bytes a block are passed over.
        if (blocks == 0 || e.dataOutLength != blocks * kAudio)
            continue;
        if (audioWriteBlocks.empty())
            pageSelect = page;
        audioWriteBlocks.push_back(blocks);
        // Block type 0 is raw 2352-byte blocks, and bit 2 of the track mode marks a data track, so
        // it must be clear. One WRITE under a wrong page makes the flag false for good.
        audioUnderItsPage = audioUnderItsPage && blockType == 0 && (trackMode & 0x04) == 0;
    }
    ASSERT_FALSE(audioWriteBlocks.empty()) << "the audio went out in 2352-byte blocks";
    EXPECT_GE(pageSelect, 0) << "a page 05 before the first audio WRITE";
    EXPECT_TRUE(audioUnderItsPage) << "every audio WRITE under raw blocks and an audio track mode";
    std::uint32_t total = 0;
    for (std::uint32_t n : audioWriteBlocks)
        total += n;
    EXPECT_EQ(total, 300u);

    std::int32_t error = -1;
    // A second disc object made after the write, so its tracks come from what the drive now
    // reports and not from the layout the test built.
    auto again = Ref<orbx::ICDR>::adopt(writer->CreateDisc(0, &error));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetTrackCount(), 2);
    auto first = Ref<orbx::ITrack>::adopt(again->GetTrack(0));
    auto second = Ref<orbx::ITrack>::adopt(again->GetTrack(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetTrackType(), 1);
    EXPECT_EQ(second->GetTrackType(), 3) << "the drive recorded the audio track as audio";
    EXPECT_EQ(second->GetLength(), 300);
}

TEST_F(SessionWriting, TrackAtOnceFailuresEndTheSession)
{
    struct Case {
        const char* what;
        int refused;           // an opcode the drive refuses, or 0
        bool writeFails;       // with a medium error
        bool closeFails;       // "CloseTrack" answers false
        bool failingData;      // the data fail after their first block
        std::uint8_t noErrorFill;
        bool result;
        std::vector<std::int32_t> sequence;
    };
    // A failure ends the write at the track it struck, and message 60 follows in the rounds that
    // got as far as 39. After a failed write the failed close adds no -70 of its own: the first
    // error, -25, stands alone.
    const Case cases[] = {
        {"the write parameters refused", 0x55, false, false, false, 0, false, {}},
        {"the track's address refused", 0x52, false, false, false, 0, false, {39, 75, -69, 60}},
        {"a failed close after a good write", 0, false, true, false, 0, false, {39, 75, 37, 40, 36, -70, 60}},
        {"a failed close after a failed write", 0, true, true, false, 0, false, {39, 75, 37, 40, -25, 60}},
        {"data that fail with noErrorFill", 0, false, false, true, 1, false, {39, -66, 60}},
        {"data that fail become zeros", 0, false, false, true, 0, true, {39, 75, 37, 40, 36, 39, 75, 40, 36, 41}},
    };
    const Bytes data = disctest::patternBlocks(300, kData);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        closeDrive();
        open("CD-R", kCdR);
        // One good block of 300. The stream still reports its full size, so the track is laid out
        // at 300 blocks and the failure shows only when the data are read.
        Ref<orbx::IReadStream> first = c.failingData ? Ref<orbx::IReadStream>::adopt(new FailingStream(data, kData))
                                                     : disctest::bytesOver(data);
        Ref<orbx::IReadStream> second = disctest::bytesOver(data);
        addTrack(1, first.get());
        addTrack(1, second.get());
        options.noErrorFill = c.noErrorFill;
        setOptions();
        // The faults come after setOptions, which must still succeed; refused 0x55, for one, is
        // meant to strike the write and not the preparation.
        if (c.refused)
            refuse(c.refused);
        if (c.writeFails)
            fail(0x2A, devtest::FaultKind::Sense, 3, 0x0C, 0);
        if (c.closeFails)
            table().closeTrack = refusedCloseTrack;
        bus.clearLog();
        feedback.clear();
        EXPECT_EQ(drive->WriteSessionTAO(disc.get(), 0, &options), c.result);
        EXPECT_EQ(feedback.sequence({39, 75, -66, 37, 40, 36, -25, -69, -70, 41, 60}), c.sequence);
        // 0x5B closes the session here, so it must be missing in each failed round and present in
        // the one that succeeds.
        EXPECT_EQ(!cdbsOf(0x5B).empty(), c.result) << "the session is closed only after a good write";
        if (!c.result) {
            EXPECT_LE(feedback.countOf(40), 1) << "the second track is not written";
        }
        if (c.refused == 0x52) {
            const auto* failed = feedback.find(-69);
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ((*failed)["SENSEKEY"], 5);
            EXPECT_EQ((*failed)["ASC"], 0x24);
        }
        // True for the last case alone: the first block is kept as read, and the other 299 are
        // written as zeros, so the track keeps its length.
        if (c.failingData && c.result) {
            EXPECT_EQ(feedback.countOf(42), 1) << "the switch to zeros is reported once";
            const Bytes written = medium();
            ASSERT_GE(written.size(), data.size());
            EXPECT_TRUE(Bytes(written.begin(), written.begin() + kData) == Bytes(data.begin(), data.begin() + kData));
            EXPECT_TRUE(std::all_of(written.begin() + kData, written.begin() + std::ptrdiff_t(data.size()),
                                    [](unsigned char b) { return b == 0; }));
        }
        // Faults belong to the bus, which outlives the drive opened in this round, so they would
        // otherwise strike the next case too.
        bus.clearFaults();
    }
}

} // namespace
