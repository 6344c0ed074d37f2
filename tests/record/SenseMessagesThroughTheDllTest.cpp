// Every message whose text carries the drive's sense ("(KEY: %x_SENSEKEY% ASC:%x_ASC% ...") is
// told to the host with those parameters: each of them posted through its own road, as a host
// takes it through orbx.dll's exports, over a virtual drive that fails the command the road
// sends; the host's text of every message then holds the sense and no placeholder.
#include "tests/record/OneFaultyRecorder.h"

#include "orbx/ICDRom.h"
#include "orbx/IRADisc.h"
#include "orbx/ITrack.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/ReadRequest.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace recordtest;

// How the host reaches the message.
enum class Road {
    Probe,        // the disc of the drive is read
    Write,        // the image is written
    Erase,        // a written disc is erased quickly
    ReadSectors,  // the drive reads blocks of the disc
    AreaWrite,    // the random-access area of the disc is written, verified, both, or read
    AreaVerify,
    AreaWriteAndVerify,
    AreaRead,
};

// A fault of every matching command unless a count is given.
constexpr std::uint32_t kEvery = UINT32_MAX;

vor_spti::FaultSpec failing(std::uint32_t opcode, std::uint8_t key, std::uint8_t asc, std::uint8_t ascq,
                            std::uint32_t count = kEvery)
{
    vor_spti::FaultSpec f;
    f.opcode = opcode;
    f.count = count;
    f.kind = vor_spti::FaultKind::Sense;
    f.key = key;
    f.asc = asc;
    f.ascq = ascq;
    return f;
}

// One message: the road that posts it, on its medium, and the failing command (armed once the
// disc object exists where the road needs one).
struct SenseMessage {
    std::int32_t id;
    const char* name;
    const char* medium;
    bool inPlace;
    std::int32_t writeMode;  // -1: the writer's default
    Road road;
    vor_spti::FaultSpec fault;
};

void PrintTo(const SenseMessage& m, std::ostream* out) { *out << m.name; }

constexpr std::uint8_t kTestUnitReady = 0x00, kRead10 = 0x28, kWrite10 = 0x2A, kVerify10 = 0x2F,
                       kWriteAndVerify10 = 0x2E, kSynchronizeCache = 0x35, kReadDiscInformation = 0x51,
                       kReserveTrack = 0x53, kCloseTrackSession = 0x5B, kBlank = 0xA1, kTrackAtOnce = 3;
const char* const kBlankCdR = "Medium=CD-R\nStatus=blank\n";
const char* const kBlankBdR = "Medium=BD-R\nStatus=blank\n";

const SenseMessage kSenseMessages[] = {
    {-89, "NoDiscOnTheProbe", kBlankBdR, false, -1, Road::Probe, failing(kTestUnitReady, 2, 0x3A, 0x00)},
    {-90, "NotReadyOnTheProbe", kBlankBdR, false, -1, Road::Probe, failing(kTestUnitReady, 2, 0x04, 0x00)},
    {-91, "AnErrorOnTheProbe", kBlankBdR, false, -1, Road::Probe, failing(kTestUnitReady, 4, 0x44, 0x00)},
    {-91, "DiscInformationUnreadable", kBlankBdR, false, -1, Road::Probe,
     failing(kReadDiscInformation, 2, 0x04, 0x01, 3)},
    {-25, "WriteFailed", kBlankBdR, false, -1, Road::Write, failing(kWrite10, 3, 0x0C, 0x00)},
    {-68, "SessionNotReserved", kBlankBdR, false, -1, Road::Write, failing(kReserveTrack, 5, 0x24, 0x00)},
    {-69, "TrackNotOpened", kBlankCdR, false, kTrackAtOnce, Road::Write, failing(0x52, 5, 0x24, 0x00)},
    {-70, "TrackNotClosed", kBlankCdR, false, kTrackAtOnce, Road::Write, failing(kSynchronizeCache, 4, 0x44, 0x00)},
    {-71, "SessionNotClosed", kBlankBdR, false, -1, Road::Write, failing(kCloseTrackSession, 3, 0x72, 0x00)},
    {-72, "BlankFailed", "Medium=CD-RW\nStatus=blank\n", false, -1, Road::Erase, failing(kBlank, 3, 0x31, 0x00)},
    {-73, "SectorsUnreadable", "Medium=DVD+RW\n", true, -1, Road::ReadSectors, failing(kRead10, 3, 0x11, 0x00)},
    {-73, "AreaUnreadable", "Medium=DVD+RW\n", true, -1, Road::AreaRead, failing(kRead10, 3, 0x11, 0x00)},
    {-25, "AreaNotWritten", "Medium=DVD+RW\n", true, -1, Road::AreaWrite, failing(kWrite10, 3, 0x0C, 0x00)},
    {-75, "AreaNotVerified", "Medium=DVD+RW\n", true, -1, Road::AreaVerify, failing(kVerify10, 3, 0x11, 0x00)},
    {-74, "AreaNotWrittenAndVerified", "Medium=DVD+RW\n", true, -1, Road::AreaWriteAndVerify,
     failing(kWriteAndVerify10, 3, 0x0C, 0x00)},
};

class SenseMessagesThroughTheDllPair : public OneFaultyRecorder, public ::testing::WithParamInterface<SenseMessage> {
protected:
    void SetUp() override
    {
        useMedium(GetParam().medium, GetParam().inPlace);
        writeMode = GetParam().writeMode;
        OneFaultyRecorder::SetUp();
    }
    bool injectNow(const vor_spti::FaultSpec& f)
    {
        return module.get<int(__cdecl*)(int, int, const vor_spti::FaultSpec*)>("VorSpti_InjectFault")(0, 0, &f) != 0;
    }
    // The section of the fault in the scenario's file.
    static std::string section(const vor_spti::FaultSpec& f)
    {
        char text[128];
        std::snprintf(text, sizeof text, "[Adapter0.Target0.Fault0]\nOpcode=%u\nCount=%u\nSense=%02X/%02X/%02X\n",
                      unsigned(f.opcode), f.count == kEvery ? 0u : unsigned(f.count), f.key, f.asc, f.ascq);
        return text;
    }
    // The drive's random-access area, opened in the mode, and a transfer of 32 blocks through it.
    bool throughTheArea(std::uint32_t mode, const vor_spti::FaultSpec& f)
    {
        Ref<orbx::ICDR> d = disc(0);
        Ref<orbx::ITrack> track = d ? Ref<orbx::ITrack>::adopt(d->GetTrack(0)) : Ref<orbx::ITrack>();
        Ref<orbx::IRADisc> area = track ? orbx::queryAs<orbx::IRADisc>(track.get(), orbx::iid::Disc) : nullptr;
        EXPECT_TRUE(area);
        if (!area || !area->Open(mode))
            return false;
        EXPECT_TRUE(injectNow(f));
        std::vector<char> blocks(source.begin(), source.begin() + 32 * kBlock);
        orbx::IRAArea& a = *area;
        const bool done = mode == orbx::ra_mode::kWrite    ? a.Write(0, blocks.data(), 32)
                          : mode == orbx::ra_mode::kVerify ? a.Verify(0, blocks.data(), 32)
                          : mode == orbx::ra_mode::kRead   ? a.Read(0, blocks.data(), 32)
                                                           : a.WriteAndVerify(0, blocks.data(), 32);
        area->Close();
        return done;
    }
};

TEST_P(SenseMessagesThroughTheDllPair, TheMessageNamesTheDrivesSenseAndKeepsNoPlaceholder)
{
    const SenseMessage& m = GetParam();
    const vor_spti::FaultSpec& f = m.fault;
    // Roads that need a disc object arm the fault once it is read.
    const bool armedLate = m.road != Road::Probe && m.road != Road::Write;
    ASSERT_NO_FATAL_FAILURE(insert("sense", armedLate ? std::string() : section(f)));
    messages.seen.clear();
    bool done = true;
    switch (m.road) {
    case Road::Probe: {
        auto drive = Ref<orbx::ICDReader_Internal>::adopt(manager->GetDrive(0));
        auto reader = orbx::queryAs<orbx::ICDReader>(drive.get(), orbx::iid::CDReader);
        std::int32_t error = 0;
        auto made = Ref<orbx::ICDR>::adopt(reader->CreateDisc(0, &error));
        done = static_cast<bool>(made);
        break;
    }
    case Road::Write: done = write(); break;
    case Road::Erase: {
        ASSERT_TRUE(write()) << messages.list();
        last.reset();
        ASSERT_TRUE(injectNow(f));
        bool blank = false;
        done = erase(true, &blank);
        break;
    }
    case Road::ReadSectors: {
        Ref<orbx::ICDR> d = disc(0);
        ASSERT_TRUE(d);
        ASSERT_TRUE(injectNow(f));
        auto drive = Ref<orbx::ICDReader_Internal>::adopt(manager->GetDrive(0));
        ReadRequest request;
        request.count = 4;
        request.sectorType = sector_type::kMode1;
        request.readCdFlags = read_cd::kUserData;
        std::vector<char> into(4 * kBlock);
        std::uint32_t got = 0, bytesPerSector = 0;
        done = drive->ReadSectors(d->GetDiscType(), into.data(), std::uint32_t(into.size()), &request, &got,
                                  &bytesPerSector);
        break;
    }
    case Road::AreaWrite: done = throughTheArea(orbx::ra_mode::kWrite, f); break;
    case Road::AreaVerify: done = throughTheArea(orbx::ra_mode::kVerify, f); break;
    case Road::AreaWriteAndVerify: done = throughTheArea(orbx::ra_mode::kWriteAndVerify, f); break;
    case Road::AreaRead: done = throughTheArea(orbx::ra_mode::kRead, f); break;
    }
    EXPECT_FALSE(done);
    bool posted = false;
    for (const ErrorMessages::Seen& s : messages.seen) {
        if (s.id != m.id)
            continue;
        posted = true;
        EXPECT_EQ(s.key, f.key) << s.shown;
        EXPECT_EQ(s.asc, f.asc) << s.shown;
        EXPECT_EQ(s.ascq, f.ascq) << s.shown;
    }
    EXPECT_TRUE(posted) << messages.list();
    EXPECT_EQ(messages.unfilled(), "");
}

INSTANTIATE_TEST_SUITE_P(Messages, SenseMessagesThroughTheDllPair, ::testing::ValuesIn(kSenseMessages),
                         [](const ::testing::TestParamInfo<SenseMessage>& info) {
                             return std::to_string(-info.param.id) + "_" + info.param.name;
                         });

} // namespace
