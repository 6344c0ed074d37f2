// The drive's disc write on virtual recorders: the early failures that leave the drive as it
// was, a layout with nothing to write, the tray after a write, and a genisoimage image
// written track-at-once to a blank CD-R (the Wine half of a pair that isoinfo and cmp judge).
#include "DiscTestSupport.h"
#include "DriveObjectSupport.h"
#include "WriterFeedback.h"

#include "orbx/IBuffer.h"
#include "orbx/ICDR.h"
#include "orbx/IDataTrack.h"
#include "orbx/ISession.h"
#include "driver/DriverContext.h"
#include "orbx/WriteOptions.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/MmcDriveFixture.h"
#include "tests/support/DiscFakes.h"
#include "tests/support/SessionStubs.h"
#include "orbx/IManager.h"
#include "orbx/WriterCaps.h"

#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include <thread>

namespace {

using disctest::Bytes;
using disctest::WriterFeedback;
using orbx::Ref;

constexpr int kStartStop = 0x1B;
constexpr int kPreventAllow = 0x1E;
constexpr int kWrite10 = 0x2A;

constexpr const char* kBlankCdR = "Medium=CD-R\n";

// The sleep hook is a plain function without a context argument, so it reaches the fixture's bus
// through this pointer. SetUp sets it and TearDown clears it.
devtest::VirtualBus* g_bus = nullptr;
// Moves the virtual drive's clock on by the time asked for instead of waiting. The yield lets
// other threads run, as a loop that polls with short sleeps would otherwise spin.
void fakeSleep(std::uint32_t ms)
{
    if (g_bus)
        g_bus->advanceClock(ms);
    std::this_thread::yield();
}

// A CD-R table whose writer capabilities a test sets and whose session framing records
// which way each session went and succeeds; layouts of three sessions without tracks.
struct Framing {
    // Held without a reference and used for comparing addresses, so it means something only while
    // the layout that owns the session lives.
    orbx::IInterface* session;
    // 'S' for a session begun through beginSao, 'T' for one begun through beginTao.
    char mode;
};
std::vector<Framing> g_framed;
// Copied out on each query, so a test can change the capabilities between two writes without
// opening the drive again.
WriterCaps g_caps;
bool capsOf(MediaObject*, WriterCaps* out)
{
    *out = g_caps;
    return true;
}
bool settingsTaken(MediaObject*, orbx::IInterface*, const WriteOptions*) { return true; }
bool beginAtOnce(MediaObject*, orbx::IInterface* session, const WriteOptions*)
{
    g_framed.push_back({session, 'S'});
    return true;
}
bool beginByTrack(MediaObject*, orbx::IInterface* session, const WriteOptions*)
{
    g_framed.push_back({session, 'T'});
    return true;
}
// Serves as the end of both kinds of session; it records nothing, because the begin call has
// already noted the mode.
bool endSession(MediaObject*, orbx::IInterface*, MediaProgress, void*) { return true; }

// A session without data: its stream is a null stream of size 0, and its block size is 2048 in
// every read mode. layout() has to set manager before a stream is asked for.
class EmptySession final : public orbxtest::SessionStub {
public:
    orbx::IReadStream* CreateReadStream(std::int32_t) override { return manager->CreateNullStream(0, nullptr); }
    std::int32_t GetReadModeBlockSize(std::int32_t) override { return 2048; }
    orbx::IManager* manager = nullptr;
};

// A disc of three sessions whose first writable one the test chooses. It answers just enough for
// the writer to take it for an attached CD-R.
class SessionsDisc final : public orbxtest::CDRStub {
public:
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        // The fake is new on each call and its reference goes to the caller. Any other kind or
        // number gets null.
        return kind == 2 && n == orbx::iid::DiscType ? new orbxtest::DiscTypeFake({kCdR, false, true}) : nullptr;
    }
    std::int32_t GetDiscType() override { return kCdR; }
    bool IsAttached() override { return attached; }
    bool IsMultisession() override { return true; }
    bool Detach() override
    {
        // Only notes the call, so that a test can tell from the flag whether the write detached
        // the disc.
        attached = false;
        return true;
    }
    std::int32_t GetFirstWritableSession() override { return first; }
    std::int32_t GetSessionCount() override { return 3; }
    orbx::ISession* GetSession(std::int32_t i) override
    {
        // The sessions are members of the disc, not heap objects of their own. The AddRef balances
        // the Release of the caller, which would otherwise take away a reference it was not given.
        sessions[i].AddRef();
        return &sessions[i];
    }
    // Index of the first session to write. The value 3, equal to the session count, leaves nothing
    // to write.
    std::int32_t first = 0;
    bool attached = true;
    EmptySession sessions[3];
};

// Offers two ways to a drive: open() with the real driver tables and a disc read from the medium,
// openScripted() with a CD-R table that only records. Both end by clearing the command log and the
// messages, so that a test sees just what its own write causes.
class DiscWrite : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the lines below use its manager and bus.
        MmcDriveTest::SetUp();
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(manager->SetFeedback(&seen, filters));
        g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
        // Defaults that each test adjusts. keepDisc is 1 here, so a write ejects the disc only
        // where a test asks for it.
        options = WriteOptions{};
        options.bufferBytes = 4 * 1024 * 1024;
        options.keepDisc = 1;
        options.readMode = 4;
    }
    void TearDown() override
    {
        // The disc and the drive go while the fake sleep and the bus are still in place, so a wait
        // during their release costs no real time. The global pointer is cleared before the base
        // is torn down.
        disc.reset();
        if (drive)
            drive->Release();
        tavu::win32::setSleepFunction(previousSleep);
        g_bus = nullptr;
        MmcDriveTest::TearDown();
    }
    // The medium's lines come last and so fall into the target's section; they may open sections
    // of their own after that. MaxTransfer of 65536 bytes is 32 blocks of 2048, which sets the
    // size of the writes checked below.
    std::string scenario(const std::string& medium, const std::string& image = "t0.img")
    {
        return "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n[Adapter0.Target0]\nVendor=EMUDRV\n"
               "Product=VIRTUAL RW\nImage=" + image + "\n" + medium;
    }
    void open(const std::string& medium, const MediaDriver& driver = kMmcWriterDriver)
    {
        targets = 1;
        ASSERT_TRUE(bus.load(scenario(medium)));
        drive = disctest::openWriterDrive(manager, driver, &context);
        ASSERT_NE(drive, nullptr);
        std::int32_t error = -1;
        disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
        ASSERT_TRUE(disc);
        ASSERT_TRUE(disc->IsAttached());
        bus.clearLog();
        seen.clear();
    }
    // The drive over the scripted CD-R table (the drive's own operations stay the driver's).
    void openScripted()
    {
        targets = 1;
        ASSERT_TRUE(bus.load(scenario(kBlankCdR)));
        // Both the driver record and its CD-R table are copied before they are changed, so the
        // shared driver stays as it is for other tests. The drive works with these copies, which
        // are members in order to outlive it.
        record = kMmcWriterDriver;
        cdr = *kMmcWriterDriver.tables[kCdR];
        cdr.getWriterCaps = capsOf;
        cdr.setWriteOptions = settingsTaken;
        cdr.beginSao = beginAtOnce;
        cdr.beginTao = beginByTrack;
        cdr.endSao = cdr.endTao = endSession;
        record.tables[kCdR] = &cdr;
        drive = disctest::openWriterDrive(manager, record, &context);
        ASSERT_NE(drive, nullptr);
        g_caps = WriterCaps{};
        g_framed.clear();
        bus.clearLog();
        seen.clear();
    }
    // Sessions from first up to index 2 are to be written: 0 gives three, 1 gives two and 3 none.
    Ref<SessionsDisc> layout(std::int32_t first)
    {
        auto made = Ref<SessionsDisc>::adopt(new SessionsDisc);
        for (EmptySession& s : made->sessions)
            s.manager = manager;
        made->first = first;
        return made;
    }
    // Reads the running totals of exclusive locks and unlocks from the loaded module, -1 each if
    // it exports no counter. Totals say little alone; callers compare the growth between two
    // calls.
    std::pair<int, int> exclusiveLocks()
    {
        using Counts = int(__cdecl*)(int, int, int*, int*);
        auto counts = reinterpret_cast<Counts>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_GetLockCounts")));
        int locks = -1, unlocks = -1;
        if (counts)
            counts(0, 0, &locks, &unlocks);
        return {locks, unlocks};
    }
    bool write() { return drive->WriteDisc(disc.get(), &options); }

    WriterFeedback seen;
    WriteOptions options{};
    MediaDriver record{};
    MediaOpTable cdr{};
    orbx::ICDWriter* drive = nullptr;
    DriverContext* context = nullptr;
    Ref<orbx::ICDR> disc;
    tavu::win32::SleepFunction previousSleep = nullptr;
};

// Each way out before the write leaves the tray, the drive's exclusive use and its tray lock
// as they were, and sends nothing beyond its own message.
TEST_F(DiscWrite, AnEarlyFailureLeavesTheDriveAsItWas)
{
    enum Failure { Swapped, Unwritable, Refused };
    struct Case {
        const char* name;
        Failure failure;
        std::int32_t id;
    };
    // The refused case has to stay last: it sets skipWriteCheck, which nothing in the loop sets
    // back, and with it the case of the failing check would get past that check.
    const Case cases[] = {
        {"the medium was swapped", Swapped, -48},
        {"the check fails", Unwritable, -47},
        {"the drive refuses the settings", Refused, -46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last turn's disc and drive go before open() loads a new scenario and overwrites the
        // pointers.
        disc.reset();
        if (drive) {
            drive->Release();
            drive = nullptr;
        }
        open(kBlankCdR);
        // Eject and tray lock are both asked for, so that an early exit that still ejects or
        // leaves the lock behind is noticed. With keepDisc at 1 the missing eject would prove
        // nothing.
        options.keepDisc = 0;
        options.lockTray = 1;
        auto session = Ref<orbx::ISession>::adopt(disc->CreateSession());
        ASSERT_TRUE(session);
        // Loaded under the open disc: the disc object still describes the blank CD-R while the
        // drive now holds a CD-RW.
        if (c.failure == Swapped) {
            ASSERT_TRUE(bus.load(scenario("Medium=CD-RW\n", "t1.img")));
        }
        // The session has no track and would already fail the check with -47. Skipping the check
        // lets the write get as far as MODE SELECT(10), opcode 0x55, which the drive then refuses.
        if (c.failure == Refused) {
            options.skipWriteCheck = 1;
            refuse(0x55);
        }
        // Taken after the preparation, so that opening the disc and creating the session do not
        // count.
        const auto before = exclusiveLocks();
        seen.clear();
        EXPECT_FALSE(write());
        EXPECT_EQ(seen.idsAmong({-48, -47, -46, 56, 51, 72, 38, -43}), (std::vector<std::int32_t>{c.id}));
        EXPECT_EQ(ORBX_GetLastError(), c.id);
        EXPECT_TRUE(cdbsOf(kStartStop).empty()) << "no eject";
        EXPECT_TRUE(cdbsOf(kWrite10).empty());
        const auto after = exclusiveLocks();
        // The growth is compared, not the totals, because a write may take and return exclusive
        // use several times: from {2, 2} to {5, 5} is 3 against 3.
        EXPECT_EQ(after.first - before.first, after.second - before.second) << "exclusive use given back";
        EXPECT_EQ(context->trayLockCount, 0);
        session.reset();
    }
}

TEST_F(DiscWrite, NothingToWriteStillReportsTheWriteAndDetachesUnlessSimulated)
{
    openScripted();
    for (bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "simulated" : "real");
        // The first writable session lies one past the last, so the loop over the sessions has
        // nothing to do.
        auto nothing = layout(3);
        options.simulate = simulate;
        options.speedFactor = 0;
        options.speedKBs = 0;
        seen.clear();
        EXPECT_TRUE(drive->WriteDisc(nothing.get(), &options));
        // The two lists differ in message 55 alone, which goes with the detaching: a simulated
        // write leaves the disc attached, as the check of attached below confirms.
        const std::vector<std::int32_t> expected =
            simulate ? std::vector<std::int32_t>{56, 51, 72, 38, 0} : std::vector<std::int32_t>{56, 51, 72, 38, 55, 0};
        EXPECT_EQ(seen.idsAmong({56, 51, 72, 38, 55, 0, -43}), expected);
        const WriterFeedback::Message* settings = seen.find(51);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->value("DT"), kCdR);
        EXPECT_EQ(settings->value("SPEED"), 0);
        EXPECT_EQ(settings->value("SPEEDKBS"), 0);
        EXPECT_EQ(settings->value("SIMULATION"), simulate ? 1 : 0);
        EXPECT_EQ(settings->value("MULTISESSION"), 1);
        const WriterFeedback::Message* average = seen.find(72);
        ASSERT_NE(average, nullptr);
        EXPECT_EQ(average->value("WSPEED"), 0) << "no bytes over the floor of 0.1 s";
        EXPECT_EQ(average->value("DT"), kCdR);
        EXPECT_EQ(ORBX_GetLastError(), 0);
        EXPECT_EQ(nothing->attached, simulate);
        EXPECT_TRUE(g_framed.empty());
        const WriterFeedback::Message* checked = seen.find(56);
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(std::make_pair(checked->c1, checked->c2), std::make_pair(1, 2));
    }
}

// After the checks the tray-lock count is lowered once more than the write raised it: a lock
// the host took before the write does not outlast it.
TEST_F(DiscWrite, AWriteReleasesTheTrayLockOfTheHost)
{
    struct Case {
        bool lockTray;
        bool keepDisc;
    };
    // The host's lock makes the count 1. With lockTray the write raises it to 2 and lowers it
    // twice, without it the write lowers it once; either way it ends at 0.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.lockTray ? "locked by the write" : "not locked by the write");
        openScripted();
        ASSERT_TRUE(drive->LockTray(true));
        // Drops the command of the host's own lock, so the list below holds only what the write
        // sent.
        bus.clearLog();
        options.lockTray = c.lockTray;
        options.keepDisc = c.keepDisc;
        auto nothing = layout(3);
        EXPECT_TRUE(drive->WriteDisc(nothing.get(), &options));
        const std::vector<Bytes> locks = cdbsOf(kPreventAllow);
        ASSERT_FALSE(locks.empty());
        // Byte 4 of PREVENT ALLOW MEDIUM REMOVAL carries the prevent bit. Only the last command
        // counts, since it decides the state the drive is left in.
        EXPECT_EQ(locks.back()[4], 0) << "medium removal allowed at the end";
        EXPECT_EQ(context->trayLockCount, 0);
        EXPECT_EQ(cdbsOf(kStartStop).size(), c.keepDisc ? 0u : 1u);
        drive->Release();
        drive = nullptr;
    }
}

// Cuts each character to one byte, which keeps only ASCII paths intact; the scenario text is
// narrow and needs the path in that form.
std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s.push_back(static_cast<char>(c));
    return s;
}

// A genisoimage image as one data track written track-at-once to a blank CD-R. With
// ORBX_DISC_WRITE_OUT set the medium lands there as medium.img, for isoinfo and cmp.
TEST_F(DiscWrite, AnImageGoesTrackAtOnceOntoABlankCdR)
{
    if (std::string(ORBX_DISC_TEST_ISO).empty())
        GTEST_SKIP() << "genisoimage made no test image";
    const Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_DISC_TEST_ISO));
    ASSERT_FALSE(iso.empty());
    // The track takes whole blocks of 2048 bytes, so the comparison at the end need not allow for
    // padding inside the data.
    ASSERT_EQ(iso.size() % 2048, 0u);
    std::wstring out = disctest::windowsPathFromEnv("ORBX_DISC_WRITE_OUT");
    const std::string image = out.empty() ? std::string("t0.img") : narrow(out) + "\\medium.img";
    // The steps of open() are repeated here because that helper always uses the default image
    // name, and this medium may have to land in a directory from outside.
    targets = 1;
    ASSERT_TRUE(bus.load(scenario(kBlankCdR, image)));
    drive = disctest::openWriterDrive(manager, kMmcWriterDriver, &context);
    ASSERT_NE(drive, nullptr);
    std::int32_t error = -1;
    disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
    ASSERT_TRUE(disc);
    auto session = Ref<orbx::ISession>::adopt(disc->CreateSession());
    ASSERT_TRUE(session);
    auto track = Ref<orbx::IInterface>::adopt(session->CreateTrack(1, orbx::iid::DataTrack));
    ASSERT_TRUE(track);
    // The stream reads iso in place, so iso has to stay alive until the write is over.
    Ref<orbx::IReadStream> data = disctest::bytesOver(iso);
    ASSERT_TRUE(static_cast<orbx::IDataTrack*>(track.get())->AttachData(data.get()));
    ASSERT_TRUE(disc->SetMultisession(false));
    bus.clearLog();
    // The mode pages are read back from the logged data further down, so the log has to keep
    // enough of what each command sends.
    bus.setLogDataOutLimit(0, 0, 4096);
    seen.clear();

    ASSERT_TRUE(write());
    EXPECT_EQ(ORBX_GetLastError(), 0);
    // The transfer buffer reports "No error" after its reads as well: 0 is looked for last.
    std::vector<std::int32_t> order = seen.idsAmong({56, 51, 39, 75, 37, 40, 36, 41, 72, 38, 55, -43});
    // How often message 36 comes depends on the size of the image. It is counted and taken out,
    // which leaves an order that is the same for any image.
    const auto chunks = std::count(order.begin(), order.end(), 36);
    order.erase(std::remove(order.begin(), order.end(), 36), order.end());
    EXPECT_EQ(order, (std::vector<std::int32_t>{56, 51, 39, 75, 37, 40, 41, 72, 38, 55}));
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages.back().id, 0);

    // Write type 1 (track at once) in page 05, every WRITE(10) but the last one of 32 blocks,
    // the cache written out and the session closed.
    bool trackAtOnce = false;
    // Taken once as a whole, so that an index into it names the same command in logDataOut.
    const std::vector<devtest::LogEntry> sent = log();
    std::vector<int> writes;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].opcode == 0x55) {
            const Bytes list = bus.logDataOut(static_cast<int>(i));
            if (list.size() < 8)
                continue;
            // The pages begin after the 8-byte header and the block descriptors, whose length is
            // in bytes 6 and 7. Each page has a code, a length and its contents: with no
            // descriptors the first is at 8, and a length of 50 puts the next at 60. The bound
            // keeps byte at + 2, whose low four bits are the write type, inside the list.
            for (std::size_t at = 8u + (list[6] << 8 | list[7]); at + 2 < list.size(); at += 2u + list[at + 1])
                if ((list[at] & 0x3F) == 0x05)
                    trackAtOnce = trackAtOnce || (list[at + 2] & 0x0F) == 1;
        }
        // Bytes 7 and 8 of WRITE(10) hold the block count, high byte first.
        if (sent[i].opcode == kWrite10)
            writes.push_back(sent[i].cdb[7] << 8 | sent[i].cdb[8]);
    }
    EXPECT_TRUE(trackAtOnce);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(static_cast<std::int64_t>(writes.size()), chunks) << "message 36 once per chunk";
    // 32 blocks of 2048 bytes fill the 65536 that the scenario allows per transfer. The last write
    // is left out because it takes the remainder.
    for (std::size_t i = 0; i + 1 < writes.size(); ++i)
        EXPECT_EQ(writes[i], 32) << "write " << i;
    EXPECT_FALSE(cdbsOf(0x35).empty()) << "SYNCHRONIZE CACHE";
    bool sessionClosed = false;
    // The low three bits of byte 2 are the close function. Closing a track uses the same opcode
    // with another function, so the opcode alone would not show that the session was closed.
    for (const Bytes& close : cdbsOf(0x5B))
        sessionClosed = sessionClosed || (close[2] & 7) == 2;
    EXPECT_TRUE(sessionClosed) << "CLOSE TRACK/SESSION, function 2";
    EXPECT_FALSE(disc->IsAttached()) << "detached after the write";
    // The total the progress counts against is the track's data: the last chunk reaches 100.
    int whole = -1;
    // Later values overwrite earlier ones, so whole ends as the last report on channel 1, or -1 if
    // there was none.
    for (auto [channel, value] : seen.progress)
        if (channel == 1)
            whole = value;
    EXPECT_EQ(whole, 100);

    if (!out.empty()) {
        // The medium may be longer than the image, so only its beginning is compared.
        const Bytes medium = disctest::readFile(out + L"\\medium.img");
        ASSERT_GE(medium.size(), iso.size());
        EXPECT_TRUE(std::equal(iso.begin(), iso.end(), medium.begin()));
    }
}

// The library's clock for one test: it moves only with the sleeps, each of which takes a real
// millisecond and counts twenty times what it asked for, so that a command's 150 s pass in a
// few seconds while every answer of the drive comes long before its limit.
std::int64_t g_fastMicros = 0;
// Starts at four thousand million seconds, counted in microseconds, and moves only as g_fastMicros
// grows.
std::int64_t fastClock() { return 4000000000LL * 1000000 + g_fastMicros; }
// A sleep of 10 ms adds 200000 microseconds, so 150 s are over after 7.5 s of sleeps asked for.
// The bus clock gets the plain 10 ms and thus runs twenty times slower than the library's.
void fastSleep(std::uint32_t ms)
{
    g_fastMicros += std::int64_t(ms) * 1000 * 20;
    fakeSleep(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(DiscWrite, AWriteThatNeverCompletesEndsTheWriteNamingTheCommandAndItsTimeout)
{
    open(kBlankCdR);
    auto session = Ref<orbx::ISession>::adopt(disc->CreateSession());
    ASSERT_TRUE(session);
    auto track = Ref<orbx::IInterface>::adopt(session->CreateTrack(1, orbx::iid::DataTrack));
    ASSERT_TRUE(track);
    // 600 blocks in writes of 32 need 19 commands, so the fourth is well inside the track.
    const Bytes data(600 * 2048, 0x5A);
    Ref<orbx::IReadStream> stream = disctest::bytesOver(data);
    ASSERT_TRUE(static_cast<orbx::IDataTrack*>(track.get())->AttachData(stream.get()));
    ASSERT_TRUE(disc->SetMultisession(false));
    devtest::FaultSpec never;
    never.opcode = kWrite10;
    never.kind = devtest::FaultKind::Delay;
    never.skip = 3;  // in the middle of the track
    // An hour on the bus clock, which moves only a few seconds before the library gives up.
    never.delayMs = 3600000;
    ASSERT_TRUE(bus.injectFault(0, 0, never));
    // The fast clock is installed after the drive and disc are open, so only the write runs on it.
    // Up to the line that restores it there should be no ASSERT: its early return would leave the
    // clock in place for later tests.
    g_fastMicros = 0;
    const auto previousClock = tavu::win32::setClockFunction(fastClock);
    tavu::win32::setSleepFunction(fastSleep);
    seen.clear();

    EXPECT_FALSE(write());
    EXPECT_EQ(ORBX_GetLastError(), -43);
    tavu::win32::setClockFunction(previousClock);
    // Back to the fixture's sleep; TearDown puts the original one back.
    tavu::win32::setSleepFunction(fakeSleep);
    int named = 0;
    for (const WriterFeedback::Message& m : seen.messages)
        named += m.id == 59 && m.text == "SCSI TIMEOUT occurred: command 2A to [0:0] did not complete within 150 s\n";
    EXPECT_EQ(named, 1);
    // The time-out is the failure told: no report of a drive that said nothing follows it.
    EXPECT_EQ(seen.find(-25), nullptr) << "KEY " << seen.find(-25)->value("SENSEKEY");
    for (const WriterFeedback::Message& m : seen.messages)
        EXPECT_EQ(m.text.find("SCSI_ERROR"), std::string::npos) << m.text;
    EXPECT_EQ(cdbsOf(kWrite10).size(), 3u);  // the held one never ran
    // The request was aborted, not left queued in front of every later command.
    EXPECT_EQ(context->recorder->testUnitReady(), 0) << context->recorder->getErrorText();
}

TEST_F(DiscWrite, TheWriterDecidesWhichSessionsGoAtOnce)
{
    openScripted();
    struct Case {
        const char* name;
        bool discAtOnce;
        std::int32_t readMode;
        bool realSao, rawMultisession;
        std::int32_t first;
        std::string modes;
    };
    // Real session-at-once, or raw multisession together with read mode 2, sends every session at
    // once. Otherwise only the disc's very first session goes at once: with first at 1 that one is
    // already recorded, and both remaining sessions go by track. Without discAtOnce the
    // capabilities do not matter.
    const Case cases[] = {
        {"at once, no real session-at-once", true, 4, false, false, 0, "STT"},
        {"raw read mode and raw multisession", true, 2, false, true, 0, "SSS"},
        {"raw multisession, cooked read mode", true, 4, false, true, 0, "STT"},
        {"real session-at-once", true, 4, true, false, 0, "SSS"},
        {"track at once asked", false, 2, true, true, 0, "TTT"},
        {"a recorded session first", true, 3, false, false, 1, "TT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sessions = layout(c.first);
        g_caps = WriterCaps{};
        g_caps.realSao = c.realSao;
        g_caps.daoRawMs = c.rawMultisession;
        g_framed.clear();
        options.discAtOnce = c.discAtOnce;
        options.readMode = c.readMode;
        // The sessions have no tracks, and the check before the write is not what this test is
        // about.
        options.skipWriteCheck = 1;
        EXPECT_TRUE(drive->WriteDisc(sessions.get(), &options));
        std::string modes;
        for (std::size_t i = 0; i < g_framed.size(); ++i) {
            modes.push_back(g_framed[i].mode);
            // Entry i belongs to session first + i: with first at 1, entry 0 has to be session 1.
            // This also proves that the sessions go in ascending order.
            EXPECT_EQ(g_framed[i].session, &sessions->sessions[static_cast<std::size_t>(c.first) + i]);
        }
        EXPECT_EQ(modes, c.modes);
    }
}

} // namespace
