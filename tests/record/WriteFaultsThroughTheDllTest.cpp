// The writing roads as a host takes them through orbx.dll's exports, over a virtual drive of
// vor_spti.dll that fails the way its scenario file says. A failure the drive reports must end
// the call false with the road's own last error and a message that names the drive's sense; a
// failure the retries cover must end true with the medium holding the image; after either, the
// same drive writes a fresh disc. A sector that reads back changed fails the verification.
#include "tests/support/HostOnVirtualDrives.h"
#include "tests/support/LoadedImageCreator.h"
#include "tests/support/UncountedFeedback.h"

#include "orbx/IProperties.h"
#include "drvdb/DatabaseText.h"
#include "drvdb/DriverDatabase.h"
#include "orbx/IString.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using orbx::Ref;
using orbxtest::LoadedImageCreator;

constexpr std::uint32_t kBlock = 2048;
constexpr std::uint32_t kImageBlocks = 600;
constexpr std::int32_t kWriteFailed = -43;
constexpr std::int32_t kVerificationFailed = -87;
constexpr std::int32_t kEraseFailed = -63;
// The verification compares the disc with the image in pieces of at most this many blocks.
constexpr std::int32_t kPieceBlocks = 256;
constexpr std::uint8_t kWrite10 = 0x2A, kWrite12 = 0xAA;

// The error messages the host is told of, with the sense they carry as properties or, in the
// drive's own plain message, as text. The block-write thread and the read-ahead filler post
// beside the caller, so the record is locked.
class ErrorMessages final : public orbxtest::UncountedFeedback {
public:
    struct Seen {
        std::int32_t id;
        std::int32_t key = -1, asc = -1, ascq = -1, lba = -1;
        std::string text;
    };
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* props) override
    {
        Seen m{id};
        if (props) {
            for (std::int32_t i = 0, n = props->GetPropertyCount(); i < n; ++i) {
                auto name = Ref<orbx::IString>::adopt(props->GetPropertyName(i));
                const std::string key = name ? name->GetA() : "";
                const auto value = std::int32_t(props->GetPropertyValue(i));
                if (key == "SENSEKEY")
                    m.key = value;
                else if (key == "ASC")
                    m.asc = value;
                else if (key == "ASCQ")
                    m.ascq = value;
                else if (key == "LBA")
                    m.lba = value;
            }
            orbx::IInterface* message = nullptr;
            if (props->GetInterfaceA("MESSAGE", &message) && message) {
                m.text = static_cast<orbx::IString*>(message)->GetA();
                message->Release();
            }
        }
        if (id < 0 || !m.text.empty()) {
            const std::lock_guard<std::mutex> hold(lock_);
            seen.push_back(m);
        }
        return true;
    }
    // Whether a message names the sense key/ASC/ASCQ.
    bool namesSense(int key, int asc, int ascq) const
    {
        char code[16];
        std::snprintf(code, sizeof code, "(%1X:%02X/%02X)", key, asc, ascq);
        for (const Seen& m : seen)
            if ((m.key == key && m.asc == asc && m.ascq == ascq) || m.text.find(code) != std::string::npos)
                return true;
        return false;
    }
    std::string list() const
    {
        std::string s;
        for (const Seen& m : seen)
            s += std::to_string(m.id) + " [" + std::to_string(m.key) + "/" + std::to_string(m.asc) + "/" +
                 std::to_string(m.ascq) + "] " + m.text.substr(0, m.text.find('\n')) + "\n";
        return s;
    }

    std::vector<Seen> seen;

private:
    std::mutex lock_;
};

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
    {"BusResetOnceMidWrite", At::MiddleWrite, "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nSense=06/29/00\n", true, 6,
     0x29, 0},
    {"NotReadyForAFewWritesMidWrite", At::MiddleWrite,
     "Opcode=%OP%\nLbaFirst=%LBA%\nLbaLast=%LBA%\nCount=3\nSense=02/04/08\n", false, 0, 0, 0},
    {"CueSheetRefused", At::None, "Opcode=0x5D\nCount=0\nSense=05/26/00\n", true, 5, 0x26, 0, 0x5D},
    {"HardwareErrorOnReserveTrack", At::None, "Opcode=0x53\nCount=0\nSense=04/44/00\n", true, 4, 0x44, 0, 0x53},
    {"HardwareErrorOnSynchronizeCache", At::None, "Opcode=0x35\nCount=0\nSense=04/44/00\n", true, 4, 0x44, 0, 0x35},
    {"CloseTrackOrSessionFails", At::None, "Opcode=0x5B\nCount=0\nSense=03/72/00\n", true, 3, 0x72, 0, 0x5B},
};

// A host of orbx.dll with one virtual recorder, target 0, whose disc the test changes between
// writes: the scenario is loaded again with a fresh image file and the row's faults.
class OneFaultyRecorder : public orbxtest::HostOnVirtualDrives {
protected:
    // The medium's lines and whether the medium is written in place, before SetUp.
    void useMedium(const std::string& lines, bool overwrite)
    {
        medium = lines;
        inPlace = overwrite;
    }
    void SetUp() override
    {
        source.resize(std::size_t(kImageBlocks) * kBlock);
        std::uint32_t x = 12345;
        for (char& c : source) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        sourcePath = scenario.file("source.iso");
        std::ofstream(sourcePath, std::ios::binary).write(source.data(), std::streamsize(source.size()));
        image = "first.img";
        useTargets({target(image, "")});
        ASSERT_NO_FATAL_FAILURE(createManager(&messages));
        ASSERT_NO_FATAL_FAILURE(enumerate(1));

        ASSERT_NO_FATAL_FAILURE(globalSerializer(serializer));
        creator = orbxtest::loadedImageCreator(serializer.get(), url(sourcePath).get(), text("fileformat.discimage.iso").get(), dll);
        ASSERT_TRUE(creator) << "the source through the ISO reader";
    }
    void TearDown() override
    {
        creator.reset();
        serializer.reset();
        HostOnVirtualDrives::TearDown();
    }

    // Target 0's lines: the road's medium on the image file, then the fault sections.
    std::string target(const std::string& image, const std::string& faults) const
    {
        std::string lines = orbxtest::kVirtualWriter + medium + "ImmediatePolls=2\nImage=" + scenario.file(image) + "\n";
        if (inPlace) {
            // An overwrite medium holds a mark where the image is to go.
            std::ofstream(scenario.file(image), std::ios::binary) << std::string(kCapacity * kBlock, '\xA5');
            lines += "Formatted=1\nStatus=complete\nCapacity=" + std::to_string(kCapacity) + "\n";
        }
        return lines + faults;
    }
    // A fresh disc in the drive, with these fault sections.
    void insert(const std::string& name, const std::string& faults)
    {
        image = name + ".img";
        const std::string path = scenario.write(name + ".ini", enumtest::scenario({target(image, faults)}));
        ASSERT_TRUE(module.load(path)) << name;
    }
    // The host's write of the image onto the drive's disc; the writer stays for a verification.
    bool write()
    {
        messages.seen.clear();
        auto o = options({{orbx::OptionKey::WriteDisc, 1}, {orbx::OptionKey::Verify, 1},
                          {orbx::OptionKey::EjectAfterWrite, 0}});
        if (writeMode >= 0)
            o->SetValue(orbx::keyNumber(orbx::OptionKey::WriteMode), writeMode);
        auto disc = this->disc(0);
        if (!disc)
            return false;
        last = HostOnVirtualDrives::writer(creator.get(), o.get(), disc.get());
        return last && last->WriteDisc();
    }
    // The host's erase of the drive's disc, quick or full; *blank tells whether it reads blank
    // after a good one.
    bool erase(bool quick, bool* blank)
    {
        messages.seen.clear();
        auto o = options({{orbx::OptionKey::EraseMode, quick ? 1 : 2}, {orbx::OptionKey::EjectAfterWrite, 0}});
        auto disc = this->disc(0);
        if (!disc)
            return false;
        last = HostOnVirtualDrives::writer(creator.get(), o.get(), disc.get());
        bool notBlank = true;
        const bool ok = last && last->Erase(&notBlank);
        *blank = !notBlank;
        last.reset();
        return ok;
    }
    std::int32_t lastError() const { return dll.call<std::int32_t>("ORBX_GetLastError"); }
    void expectImageOnMedium()
    {
        const std::vector<char> stored = orbxtest::readFile(scenario.file(image));
        ASSERT_GE(stored.size(), source.size());
        EXPECT_TRUE(std::equal(source.begin(), source.end(), stored.begin())) << "the medium holds the image";
    }
    // The blocks at which the road's WRITE commands start, in order, and their operation code
    // (WRITE (10), or WRITE (12) on the CD roads).
    std::vector<std::int32_t> writeStarts(std::uint8_t* opcode) const
    {
        std::vector<std::int32_t> starts;
        *opcode = commands(0, kWrite12).empty() ? kWrite10 : kWrite12;
        for (const Logged& c : commands(0, *opcode)) {
            const std::uint8_t* b = c.entry.cdb + 2;
            starts.push_back(std::int32_t(std::uint32_t(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]));
        }
        return starts;
    }

    // Whole clusters of 32 blocks, as a formatted BD-RE has them.
    static constexpr std::uint32_t kCapacity = 1024;

    std::string medium;
    bool inPlace = false;
    std::int32_t writeMode = -1;  // the writer's default
    ErrorMessages messages;
    Ref<orbx::IURLSerializer> serializer;
    Ref<LoadedImageCreator> creator;
    Ref<orbx::IDiscImageWriter> last;
    std::string sourcePath, image;
    std::vector<char> source;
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
