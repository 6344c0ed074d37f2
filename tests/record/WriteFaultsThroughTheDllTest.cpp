// The writing roads as a host takes them through orbx.dll's exports, over a virtual drive of
// vor_spti.dll that fails the way its scenario file says. A failure the drive reports must end
// the call false with the road's own last error and a message that names the drive's sense; a
// failure the retries cover must end true with the medium holding the image; after either, the
// same drive writes a fresh disc. A sector that reads back changed fails the verification.
#include "tests/record/OneFaultyRecorder.h"

#include "drvdb/DatabaseText.h"
#include "drvdb/DriverDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace recordtest;

constexpr std::int32_t kWriteFailed = -43;
constexpr std::int32_t kVerificationFailed = -87;
constexpr std::int32_t kEraseFailed = -63;
// The verification compares the disc with the image in pieces of at most this many blocks.
constexpr std::int32_t kPieceBlocks = 256;

// A writing road: the medium of the drive and the write mode the host asks for.
struct Road {
    const char* name;
    const char* medium;      // the target's medium lines
    std::int32_t writeMode;  // -1: the writer's default
    bool inPlace;            // an overwrite medium, written where it stands
};

void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }

// Where a fault lies among the road's WRITE commands.
enum class At { None, FirstWrite, MiddleWrite, LastWrite };

// One fault: the scenario's fault section for target 0 (with %OP% for the road's WRITE and
// %LBA% for the block that At names), and how the write ends. A fault of a command that not
// every road sends is tried on the roads whose good write sent it.
struct Fault {
    const char* name;
    At at;
    const char* section;
    bool persistent;
    int key, asc, ascq;     // the sense a persistent fault's message names
    std::uint8_t sent = 0;  // that command's operation code
};

const Fault kWriteFaults[] = {
    {"MediumErrorOnTheFirstWrite", At::FirstWrite,
     "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nCount=0\nSense=03/0C/00\n", true, 3, 0x0C, 0},
    {"MediumErrorOnAMiddleWrite", At::MiddleWrite,
     "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nCount=0\nSense=03/0C/00\n", true, 3, 0x0C, 0},
    {"MediumErrorOnTheLastWrite", At::LastWrite,
     "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nCount=0\nSense=03/0C/00\n", true, 3, 0x0C, 0},
    {"BusResetOnceMidWrite", At::MiddleWrite, "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nSense=06/29/00\n", false, 0,
     0, 0},
    {"NotReadyForAFewWritesMidWrite", At::MiddleWrite,
     "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nCount=3\nSense=02/04/08\n", false, 0, 0, 0},
    {"CueSheetRefused", At::None, "Opcode=0x5D\nCount=0\nSense=05/26/00\n", true, 5, 0x26, 0, 0x5D},
    {"HardwareErrorOnReserveTrack", At::None, "Opcode=0x53\nCount=0\nSense=04/44/00\n", true, 4, 0x44, 0, 0x53},
    {"HardwareErrorOnSynchronizeCache", At::None, "Opcode=0x35\nCount=0\nSense=04/44/00\n", true, 4, 0x44, 0, 0x35},
    {"CloseTrackOrSessionFails", At::None, "Opcode=0x5B\nCount=0\nSense=03/72/00\n", true, 3, 0x72, 0, 0x5B},
};


class WriteFaultsThroughTheDllPair : public OneFaultyRecorder, public ::testing::WithParamInterface<Road> {
protected:
    void SetUp() override
    {
        useMedium(GetParam().medium, GetParam().inPlace);
        writeMode = GetParam().writeMode;
        OneFaultyRecorder::SetUp();
    }
};

TEST_P(WriteFaultsThroughTheDllPair, EachWriteFaultEndsAsTheDriveDidAndTheNextDiscIsWritten)
{
    // A write without faults shows where the road's WRITE commands start.
    ASSERT_TRUE(write()) << messages.list();
    expectImageOnMedium();
    std::uint8_t opcode = 0;
    const std::vector<std::int32_t> starts = writeStarts(&opcode);
    ASSERT_GE(starts.size(), 3u);
    int row = 0;
    std::vector<std::uint8_t> sent;
    for (int i = 0, n = module.logCount(0, 0); i < n; ++i)
        sent.push_back(module.logOpcode(0, 0, i));
    for (const Fault& f : kWriteFaults) {
        if (f.sent && std::find(sent.begin(), sent.end(), f.sent) == sent.end())
            continue;
        SCOPED_TRACE(f.name);
        const std::int32_t lba = f.at == At::FirstWrite ? starts.front()
                                 : f.at == At::LastWrite ? starts.back()
                                                         : starts[starts.size() / 2];
        std::string section = f.section;
        for (std::size_t p; (p = section.find("%LBA%")) != std::string::npos;)
            section.replace(p, 5, std::to_string(lba));
        for (std::size_t p; (p = section.find("%OP%")) != std::string::npos;)
            section.replace(p, 4, std::to_string(opcode));
        ASSERT_NO_FATAL_FAILURE(insert("fault" + std::to_string(row), "[Adapter0.Target0.Fault0]\n" + section));
        const bool written = write();
        if (f.persistent) {
            EXPECT_FALSE(written);
            EXPECT_EQ(lastError(), kWriteFailed);
            EXPECT_TRUE(messages.namesSense(f.key, f.asc, f.ascq)) << messages.list();
        } else {
            EXPECT_TRUE(written) << messages.list();
            expectImageOnMedium();
        }
        last.reset();
        ASSERT_NO_FATAL_FAILURE(insert("after" + std::to_string(row++), ""));
        EXPECT_TRUE(write()) << "a fresh disc after the fault\n" << messages.list();
        expectImageOnMedium();
        last.reset();
    }
}

// A WRITE the drive never completes: the library gives it up after its limit, aborts it and
// says which command did not complete within which time, and the blocks it carried are not on
// the disc; the same drive then writes a fresh disc, as nothing of the given-up request is left
// queued in front of it. The limit is the library's own 150 s of real time: CTest runs each
// road apart from the enumeration's lock.
TEST_P(WriteFaultsThroughTheDllPair, AWriteThatNeverCompletesEndsTheWriteNamingTheCommandAndItsTimeout)
{
    ASSERT_TRUE(write()) << messages.list();
    std::uint8_t opcode = 0;
    const std::vector<std::int32_t> starts = writeStarts(&opcode);
    ASSERT_GE(starts.size(), 3u);
    const std::int32_t never = starts[starts.size() / 2];
    ASSERT_NO_FATAL_FAILURE(insert("never", "[Adapter0.Target0.Fault0]\nKind=Delay\nDelayMs=1\nOpcode=" +
                                                std::to_string(opcode) + "\nLbaFirst=" + std::to_string(never) +
                                                "\n"));
    EXPECT_FALSE(write());
    const std::vector<char> stored = orbxtest::readFile(scenario.file(image));
    const std::size_t at = std::size_t(never) * kBlock;
    ASSERT_GT(source.size(), at);
    EXPECT_FALSE(stored.size() >= at + kBlock && std::equal(source.begin() + at, source.begin() + at + kBlock,
                                                            stored.begin() + at))
        << "block " << never << " of the given-up WRITE is on the disc";
    EXPECT_EQ(lastError(), kWriteFailed);
    char command[16];
    std::snprintf(command, sizeof command, "command %02X ", opcode);
    bool named = false;
    for (const ErrorMessages::Seen& m : messages.seen)
        named |= m.text.find(command) != std::string::npos && m.text.find("did not complete within") != std::string::npos;
    EXPECT_TRUE(named) << messages.list();
    last.reset();
    ASSERT_NO_FATAL_FAILURE(insert("afterNever", ""));
    EXPECT_TRUE(write()) << "a fresh disc after the fault\n" << messages.list();
    expectImageOnMedium();
}

// A data block that reads back changed after a good write fails the verification, whose
// message names the first block of the piece that holds it.
TEST_P(WriteFaultsThroughTheDllPair, ASectorChangedAfterTheWriteFailsTheVerification)
{
    ASSERT_TRUE(write()) << messages.list();
    ASSERT_TRUE(last->Verify(disc(0).get())) << messages.list();
    constexpr std::int32_t kChanged = 77;
    const std::string saved = scenario.file("changed.ini");
    using Save = int(__cdecl*)(const char*);
    ASSERT_TRUE(module.get<Save>("VorSpti_SaveScenario")(saved.c_str()));
    WritePrivateProfileStringA("Adapter0.Target0", "ReadFlip", std::to_string(kChanged).c_str(), saved.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, saved.c_str());
    ASSERT_TRUE(module.load(saved));
    messages.seen.clear();
    EXPECT_FALSE(last->Verify(disc(0).get()));
    EXPECT_EQ(lastError(), kVerificationFailed);
    std::int32_t named = -1;
    for (const ErrorMessages::Seen& m : messages.seen)
        if (m.id == kVerificationFailed)
            named = m.lba;
    EXPECT_LE(named, kChanged) << messages.list();
    EXPECT_GT(named + kPieceBlocks, kChanged) << messages.list();
}

const Road kRoads[] = {
    {"CdRTrackAtOnce", "Medium=CD-R\nStatus=blank\n", 3, false},
    {"CdRSessionAtOnce", "Medium=CD-R\nStatus=blank\n", -1, false},
    {"DvdMinusR", "Medium=DVD-R\nStatus=blank\n", -1, false},
    {"DvdPlusR", "Medium=DVD+R\nStatus=blank\n", -1, false},
    {"BdR", "Medium=BD-R\nStatus=blank\n", -1, false},
    {"DvdPlusRwInPlace", "Medium=DVD+RW\n", -1, true},
    {"BdReInPlace", "Medium=BD-RE\n", -1, true},
};

INSTANTIATE_TEST_SUITE_P(Roads, WriteFaultsThroughTheDllPair, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// An erasing road: a rewritable disc holding data, erased quick or full, and the faults of the
// commands that erase it.
struct EraseFault {
    const char* name;
    const char* section;  // target 0's fault sections
    int key, asc, ascq;   // the sense its message names
};
struct EraseRoad {
    const char* name;
    const char* medium;
    bool inPlace;  // formatted again instead of blanked: it reads as a formatted disc, not blank
    bool quick;
    std::vector<EraseFault> faults;
    const char* mapping = nullptr;  // the drive database's properties of the drive, if any
};

void PrintTo(const EraseRoad& road, std::ostream* out) { *out << road.name; }

// The machine's first default drive database, holding one device mapping while it lives.
class DriveDatabase {
public:
    DriveDatabase(const std::string& identification, const std::string& properties)
    {
        std::unique_ptr<drvdb::IStringEnum, void (*)(drvdb::IStringEnum*)> urls(
            drvdb::FindDriverDatabaseFiles(), [](drvdb::IStringEnum* e) { e->destroy(); });
        if (!urls->next() || !drvdb::fileUrlToPath(urls->current(), &path_))
            return;
        for (std::size_t at = path_.find('\\', 3); at != std::string::npos; at = path_.find('\\', at + 1))
            if (CreateDirectoryA(path_.substr(0, at).c_str(), nullptr))
                made_.push_back(path_.substr(0, at));
        std::ofstream(path_, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<driver-database min-read-version=\"1\" revision=\"1\">\n"
               "<mappings type=\"device\"><mapping id=\""
            << identification << "\">" << properties << "</mapping></mappings>\n</driver-database>\n";
    }
    ~DriveDatabase()
    {
        if (!path_.empty())
            DeleteFileA(path_.c_str());
        for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder)
            RemoveDirectoryA(folder->c_str());
    }
    DriveDatabase(const DriveDatabase&) = delete;
    DriveDatabase& operator=(const DriveDatabase&) = delete;
    bool written() const { return !path_.empty() && orbxtest::readFile(path_).size() > 0; }

private:
    std::string path_;
    std::vector<std::string> made_;
};

class EraseFaultsThroughTheDllPair : public OneFaultyRecorder, public ::testing::WithParamInterface<EraseRoad> {
protected:
    void SetUp() override
    {
        useMedium(GetParam().medium, GetParam().inPlace);
        // The database is read when the drives are enumerated.
        if (GetParam().mapping) {
            database = std::make_unique<DriveDatabase>("EMUDRV  VIRTUAL RW      ", GetParam().mapping);
            ASSERT_TRUE(database->written());
        }
        OneFaultyRecorder::SetUp();
    }
    void TearDown() override
    {
        OneFaultyRecorder::TearDown();
        database.reset();
    }

    std::unique_ptr<DriveDatabase> database;
};

TEST_P(EraseFaultsThroughTheDllPair, EachEraseFaultEndsFalseWithTheSenseAndTheNextDiscIsErased)
{
    bool blank = false;
    ASSERT_TRUE(erase(GetParam().quick, &blank)) << messages.list();
    EXPECT_EQ(blank, !GetParam().inPlace);
    int row = 0;
    for (const EraseFault& f : GetParam().faults) {
        SCOPED_TRACE(f.name);
        ASSERT_NO_FATAL_FAILURE(insert("fault" + std::to_string(row), f.section));
        EXPECT_FALSE(erase(GetParam().quick, &blank));
        EXPECT_EQ(lastError(), kEraseFailed);
        EXPECT_TRUE(messages.namesSense(f.key, f.asc, f.ascq)) << messages.list();
        ASSERT_NO_FATAL_FAILURE(insert("after" + std::to_string(row++), ""));
        blank = false;
        EXPECT_TRUE(erase(GetParam().quick, &blank)) << "a fresh disc after the fault\n" << messages.list();
        EXPECT_EQ(blank, !GetParam().inPlace);
    }
}

const EraseFault kBlankFaults[] = {
    {"MediumErrorOnBlank", "[Adapter0.Target0.Fault0]\nOpcode=0xA1\nCount=0\nSense=03/31/00\n", 3, 0x31, 0},
    {"HardwareErrorOnBlank", "[Adapter0.Target0.Fault0]\nOpcode=0xA1\nCount=0\nSense=04/44/00\n", 4, 0x44, 0},
    {"NotReadyOnBlank", "[Adapter0.Target0.Fault0]\nOpcode=0xA1\nCount=0\nSense=02/04/00\n", 2, 0x04, 0},
    {"NoAdditionalSenseOnBlank", "[Adapter0.Target0.Fault0]\nOpcode=0xA1\nCount=0\nSense=03/00/00\n", 3, 0, 0},
};
// The drive class polls a running BLANK every 10 s: its road takes the refusals the BLANK's own
// sense tells apart, not ready, a medium error and no additional sense.
const EraseFault kPolledBlankFaults[] = {kBlankFaults[2], kBlankFaults[0], kBlankFaults[3]};
const EraseFault kFormatFaults[] = {
    {"MediumErrorOnFormatUnit", "[Adapter0.Target0.Fault0]\nOpcode=0x04\nCount=0\nSense=03/31/00\n", 3, 0x31, 0},
    {"MediumErrorOnTheOverwrite", "[Adapter0.Target0.Fault0]\nOpcode=0x2A\nCount=0\nSense=03/0C/00\n", 3, 0x0C, 0},
};

const EraseRoad kEraseRoads[] = {
    {"CdRwQuick",
     "Medium=CD-RW\nStatus=complete\nTracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n", false,
     true, {std::begin(kBlankFaults), std::end(kBlankFaults)}},
    {"DvdMinusRwQuick",
     "Medium=DVD-RW\nStatus=complete\nTracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=1024\n",
     false, true, {std::begin(kBlankFaults), std::end(kBlankFaults)}},
    {"BdReFull", "Medium=BD-RE\n", true, false, {std::begin(kFormatFaults), std::end(kFormatFaults)}},
    // The database gives the drive a drive class of the polled BLANK and picks that class's
    // own full erase for CD-RW.
    {"CdRwFullByTheDriveClass",
     "Medium=CD-RW\nStatus=complete\nTracks=1\n[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n", false,
     false, {std::begin(kPolledBlankFaults), std::end(kPolledBlankFaults)},
     "<p id=\"Device\" value=\"56\"/><p id=\"EraseDisc\" dt=\"CD-RW\" value=\"0\"/>"},
};

INSTANTIATE_TEST_SUITE_P(Roads, EraseFaultsThroughTheDllPair, ::testing::ValuesIn(kEraseRoads),
                         [](const ::testing::TestParamInfo<EraseRoad>& info) { return std::string(info.param.name); });

} // namespace
