// Whole discs through the manager's dispatching creators: "mmcdisc:" URLs over the virtual
// drives of vor_spti.dll, which the scheme's first request enumerates, with the drives'
// commands read from the module's command log and time moved through the library's clock.
// The enumeration reads machine-wide settings, so these cases run one at a time with the
// enumeration's tests (CMakeLists.txt).
#include "StreamTestSupport.h"

#include "core/CManager_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IManagerCallbacks.h"
#include "orbx/IMultiBlockReadStreamCreator.h"
#include "orbx/IMultiReadStreamCreator.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/DriveExports.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ITrack.h"
#include "orbx/DriveInfo.h"
#include "stream/CMMCDiscScheme.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"
#include "tests/device/VirtualBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace orbx;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kUserData = 2048;
constexpr std::uint32_t kRawSector = 2352;
constexpr std::uint64_t kImageBlocks = 300;
constexpr std::uint64_t kPregap = 150;

// The library's clock stands where the test puts it; the drives' waits move only the
// module's clock, so that no wait passes real time.
std::atomic<std::int64_t> g_micros{0};
devtest::VirtualBus* g_bus = nullptr;
std::int64_t fakeClock() { return g_micros.load(); }
void fakeSleep(std::uint32_t ms)
{
    if (g_bus)
        g_bus->advanceClock(ms);
    std::this_thread::yield();
}

// Five seconds before the millisecond timer wraps.
constexpr std::int64_t kTimerWrap = std::int64_t(1) << 32;
constexpr std::int64_t kStartMs = 3000 * kTimerWrap - 5000;

class LogPath final : public IManagerCallbacks {
public:
    const char* GetLogFilePath() override { return path.c_str(); }
    std::uint32_t GetTempPath(std::uint32_t, wchar_t*) override { return 0; }
    std::uint32_t GetTempFileName(const wchar_t*, const wchar_t*, std::uint32_t, wchar_t*) override { return 0; }
    std::string path;
};

Bytes readAll(IBlockReadStream* s)
{
    Bytes out(std::size_t(s->GetBlockCount() * s->GetBlockSize()));
    out.resize(std::size_t(s->Read(out.data(), s->GetBlockCount())));
    return out;
}

class DiscSchemePair : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.loaded());
        g_bus = &bus;
        previousSleep = tavu::win32::setSleepFunction(fakeSleep);
        previousClock = tavu::win32::setClockFunction(fakeClock);
        at(0);
    }
    void TearDown() override
    {
        scheme.reset();
        if (manager) {
            manager->TearDown();
            manager->Release();
        }
        tavu::win32::setSleepFunction(previousSleep);
        tavu::win32::setClockFunction(previousClock);
        g_bus = nullptr;
    }

    // A DVD writer without a medium at 0/0/0 and a CD drive holding the image as a pressed
    // CD-ROM at 0/1/0; a new manager that has enumerated nothing yet.
    void start(const Bytes& image)
    {
        writeImage("cd.img", image);
        startOver(scenario("cd.img"));
    }
    // The drives of the scenario text; a new manager that has enumerated nothing yet.
    void startOver(const std::string& ini)
    {
        ASSERT_TRUE(bus.load(ini));
        bus.clearLog(0, 0);
        bus.clearLog(0, 1);
        callbacks.path = bus.folder.file("log.txt");
        manager = new CManager_Impl(nullptr, &callbacks);
        static_cast<IManager*>(manager)->SetFeedback(nullptr, nullptr);
        bytes = queryAs<IMultiReadStreamCreator>(static_cast<IManager*>(manager), iid::MultiReadStreamCreator);
        blocks = queryAs<IMultiBlockReadStreamCreator>(static_cast<IManager*>(manager), iid::MultiBlockReadStreamCreator);
        Ref<IEnum> list = Ref<IEnum>::adopt(blocks->EnumBlockReadStreamCreators());
        for (std::int32_t i = 0, n = list->GetCount(); i < n && !scheme; ++i)
            if (auto* found = static_cast<IDiscCache*>(list->Next(iid::DiscCache)))
                scheme = Ref<CMMCDiscScheme>::adopt(static_cast<CMMCDiscScheme*>(found));
        ASSERT_TRUE(scheme);
    }
    // tracks: the CD's own track sections, or none for one track over the whole image.
    static std::string scenario(const std::string& image, const std::string& tracks = "")
    {
        return "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=2\n"
               "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=DVD WRITER\nRevision=1.00\nMedium=none\n"
               "[Adapter0.Target1]\nVendor=EMUDRV\nProduct=CD DRIVE\nRevision=1.00\nMedium=CD-ROM\nImage=" +
               image + "\n" + tracks;
    }
    void writeImage(const std::string& name, const Bytes& image)
    {
        std::ofstream(bus.folder.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), long(image.size()));
    }
    // Puts another pressed disc, of two tracks of 100 blocks, into the CD drive behind the
    // library's back.
    void swapDisc(const Bytes& image)
    {
        writeImage("other.img", image);
        const std::string path = bus.folder.write(
            "swapped.ini", scenario("other.img", "Tracks=2\n[Adapter0.Target1.Track1]\nSession=1\nStart=0\nSize=100\n"
                                                 "[Adapter0.Target1.Track2]\nSession=1\nStart=100\nSize=100\n"));
        using Load = int(__cdecl*)(const char*);
        auto load = reinterpret_cast<Load>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
        ASSERT_NE(load, nullptr);
        ASSERT_EQ(load(path.c_str()), 1);
    }
    static void at(std::int64_t ms) { g_micros = (kStartMs + ms) * 1000; }

    Ref<IBlockReadStream> openBlocks(const char* url)
    {
        return Ref<IBlockReadStream>::adopt(blocks->CreateBlockReadStream(streamtest::str(url).get(), nullptr));
    }
    Ref<IReadStream> openBytes(const char* url)
    {
        return Ref<IReadStream>::adopt(bytes->CreateReadStream(streamtest::str(url).get(), nullptr));
    }
    Ref<ICDR> disc() { return Ref<ICDR>::adopt(scheme->GetDisc(0, 1, 0)); }
    // The opcodes the drive at 0/target/0 was sent since the last call, the log emptied.
    std::vector<int> commands(int target = 1)
    {
        std::vector<int> opcodes;
        for (int i = 0; i < bus.logCount(0, target); ++i)
            opcodes.push_back(bus.logEntry(i, 0, target).opcode);
        bus.clearLog(0, target);
        return opcodes;
    }
    int enumerations()
    {
        std::ifstream in(callbacks.path, std::ios::binary);
        std::string line;
        int n = 0;
        while (std::getline(in, line))
            n += line.rfind("Enumerate begin", 0) == 0;
        return n;
    }
    Ref<ICDReader_Internal> driveAt(int target)
    {
        IManager* im = manager;
        for (std::int32_t i = 0; i < im->GetReaderCount(); ++i) {
            Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(im->GetReader(i));
            DriveInfo info{};
            if (drive && drive->GetDeviceInfo(&info) && info.target == target)
                return drive;
        }
        return {};
    }

    devtest::VirtualBus bus;
    LogPath callbacks;
    CManager_Impl* manager = nullptr;
    Ref<IMultiReadStreamCreator> bytes;
    Ref<IMultiBlockReadStreamCreator> blocks;
    Ref<CMMCDiscScheme> scheme;
    tavu::win32::SleepFunction previousSleep = nullptr;
    tavu::win32::ClockFunction previousClock = nullptr;
};

TEST_F(DiscSchemePair, TheSectorModeNamesTheBlocksAndTheAddressTheDrive)
{
    const Bytes image = streamtest::pattern(kImageBlocks * kUserData);
    start(image);
    // Raw sectors are the sessions' whole stream: the first session's 150-block pregap, then
    // the track, whose user data stand 16 bytes into each sector.
    Bytes firstRawSector(kRawSector);
    {
        Ref<IBlockReadStream> raw = openBlocks("mmcdisc:/0/1/0/raw");
        ASSERT_TRUE(raw);
        ASSERT_TRUE(raw->Skip(kPregap));
        ASSERT_EQ(raw->Read(firstRawSector.data(), 1), kRawSector);
    }
    const Bytes userData0(image.begin(), image.begin() + kUserData);
    EXPECT_EQ(Bytes(firstRawSector.begin() + 16, firstRawSector.begin() + 16 + kUserData), userData0);

    struct Case {
        const char* url;
        std::uint32_t blockSize;
        std::uint64_t blockCount;
        std::uint64_t checkedBlock;  // its bytes compared with check, when given
        const Bytes* check;
    };
    const Case cases[] = {
        {"mmcdisc:/0/1/0/mode1", kUserData, kImageBlocks, 0, &userData0},
        {"MMCDISC:/0/1/0/MODE1", kUserData, kImageBlocks, 0, &userData0},
        {"mmcdisc://0//1/0/mode1/more/fields", kUserData, kImageBlocks, 0, &userData0},
        // Cut at the last "?", then at the last "#", before the slashes split it.
        {"mmcdisc:/0/1/0/mode1#x/y?z", kUserData, kImageBlocks, 0, &userData0},
        // Audio is the track's sectors, not the sessions' raw stream.
        {"mmcdisc:/0/1/0/audio#x?y", kRawSector, kImageBlocks, 0, nullptr},
        {"mmcdisc:/0/1/0/xyz", kRawSector, kPregap + kImageBlocks, kPregap, &firstRawSector},
        {"mmcdisc:/0/1/0/raw", kRawSector, kPregap + kImageBlocks, kPregap, &firstRawSector},
        {"mmcdisc:/0/1/0/mode2", 2336, kImageBlocks, 0, nullptr},
        {"mmcdisc:/0/1/0/mode2form1", kUserData, kImageBlocks, 0, nullptr},
        {"mmcdisc:/0/1/0/mode2form2", 2328, kImageBlocks, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Ref<IBlockReadStream> s = openBlocks(c.url);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetBlockSize(), c.blockSize);
        EXPECT_EQ(s->GetBlockCount(), c.blockCount);
        if (c.check) {
            Bytes block(c.blockSize);
            ASSERT_TRUE(c.checkedBlock == 0 || s->Skip(c.checkedBlock));
            EXPECT_EQ(s->Read(block.data(), 1), c.blockSize);
            EXPECT_EQ(block, *c.check);
        }
    }

    Ref<IReadStream> whole = openBytes("mmcdisc:/0/1/0/mode1");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetSize(), image.size());
    Bytes read(image.size());
    EXPECT_EQ(whole->Read(read.data(), static_cast<std::uint32_t>(read.size())), image.size());
    EXPECT_EQ(read, image);

    for (const char* url : {
             "mmcdisc:/0/1/0/",           // no mode field
             "mmcdisc:/0/1/0",
             "mmcdisc:/0/x/0/mode1",      // not a number
             "mmcdisc:/0/99999999999/0/mode1",
             "mmcdisc:/0/2/0/mode1",      // no drive there
             "mmcdisc:/0/0/0/mode1",      // a drive without a disc
             // Addresses whose fields pass their bytes are no drive's, not the CD drive's.
             "mmcdisc:/0/0/65536/mode1",
             "mmcdisc:/256/1/0/mode1",
             "mmcdiscs:/0/1/0/mode1",
         }) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(openBlocks(url));
        EXPECT_FALSE(openBytes(url));
    }
}

TEST_F(DiscSchemePair, ADiscIsReusedFor15000MsThenCheckedAndForgottenOnClear)
{
    start(streamtest::pattern(kImageBlocks * kUserData));
    ASSERT_TRUE(openBlocks("mmcdisc:/0/1/0/mode1"));
    EXPECT_FALSE(commands().empty()) << "the disc was read";
    const Ref<ICDR> first = disc();
    ASSERT_TRUE(first);

    // 1000 ms later the timer has not wrapped yet, 15000 ms later it has: both fresh.
    for (std::int64_t ms : {1000, 15000}) {
        SCOPED_TRACE(ms);
        at(ms);
        Ref<IBlockReadStream> again = openBlocks("mmcdisc:/0/1/0/mode1");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetBlockCount(), kImageBlocks);
        EXPECT_EQ(disc().get(), first.get());
        EXPECT_EQ(commands(), std::vector<int>{}) << "no command within 15000 ms of the last check";
    }

    // Stale: only the change test is sent, and an unchanged disc keeps its old time, so the
    // next request asks again.
    first->HasDiscChanged();
    const std::vector<int> changeTest = commands();
    ASSERT_FALSE(changeTest.empty());
    at(15001);
    EXPECT_TRUE(openBlocks("mmcdisc:/0/1/0/mode1"));
    EXPECT_EQ(commands(), changeTest);
    at(15002);
    EXPECT_EQ(disc().get(), first.get()) << "unchanged: the same object, its time kept";
    EXPECT_EQ(commands(), changeTest) << "so the next request asks again";

    // Another disc: the same object reads it again.
    swapDisc(streamtest::pattern(200 * kUserData, 77));
    at(15003);
    Ref<IBlockReadStream> swapped = openBlocks("mmcdisc:/0/1/0/mode1");
    ASSERT_TRUE(swapped);
    EXPECT_EQ(swapped->GetBlockCount(), 200u);
    EXPECT_EQ(disc().get(), first.get());
    EXPECT_GT(commands().size(), changeTest.size());

    // A clear by address, then by drive: each time the next request makes a new disc object.
    ORBX_ClearDiscCacheByDriveAddress(0, 1, 0);
    const Ref<ICDR> second = disc();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    EXPECT_FALSE(commands().empty());
    EXPECT_EQ(disc().get(), second.get());
    EXPECT_EQ(commands(), std::vector<int>{});

    Ref<ICDReader_Internal> drive = driveAt(1);
    ASSERT_TRUE(drive);
    ORBX_ClearDiscCacheByDrive(drive.get());
    commands();
    const Ref<ICDR> third = disc();
    ASSERT_TRUE(third);
    EXPECT_NE(third.get(), second.get());
    EXPECT_FALSE(commands().empty());
}

// Addresses that name no drive, or a drive without a disc, leave nothing behind however many
// are asked; a disc that can no longer be read gives its entry up.
TEST_F(DiscSchemePair, OnlyAddressesWithADiscKeepAnEntry)
{
    start(streamtest::pattern(kImageBlocks * kUserData));
    for (int i = 0; i < 2000; ++i) {
        const std::string url = "mmcdisc:/" + std::to_string(i % 7) + "/" + std::to_string(i) + "/" +
                                std::to_string(i % 3) + "/mode1";
        EXPECT_FALSE(openBlocks(url.c_str())) << url;
    }
    EXPECT_FALSE(openBlocks("mmcdisc:/0/0/0/mode1")) << "the writer holds no disc";
    EXPECT_EQ(scheme->GetCachedDiscCount(), 0u);

    ASSERT_TRUE(openBlocks("mmcdisc:/0/1/0/mode1"));
    EXPECT_EQ(scheme->GetCachedDiscCount(), 1u);
    ASSERT_TRUE(openBlocks("mmcdisc:/0/1/0/raw"));
    EXPECT_EQ(scheme->GetCachedDiscCount(), 1u) << "one entry per address, whatever the mode";

    // The disc taken out behind the library's back: once the entry is stale, the failed read
    // drops it.
    const std::string path = bus.folder.write(
        "empty.ini", "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=2\n"
                     "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=DVD WRITER\nRevision=1.00\nMedium=none\n"
                     "[Adapter0.Target1]\nVendor=EMUDRV\nProduct=CD DRIVE\nRevision=1.00\nMedium=none\n");
    using Load = int(__cdecl*)(const char*);
    auto load = reinterpret_cast<Load>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load(path.c_str()), 1);
    at(CMMCDiscScheme::kMaxAgeMs + 1);
    EXPECT_FALSE(openBlocks("mmcdisc:/0/1/0/mode1"));
    EXPECT_EQ(scheme->GetCachedDiscCount(), 0u);
}

TEST_F(DiscSchemePair, TheFirstRequestEnumeratesOnceAndADriveWithoutADiscIsAskedEachTime)
{
    start(streamtest::pattern(kImageBlocks * kUserData));
    IManager* im = manager;
    EXPECT_EQ(im->GetDriveCount(), 0);
    EXPECT_FALSE(openBlocks("mmcdisc:/0/5/0/mode1")) << "no drive at that address";
    EXPECT_EQ(enumerations(), 1);
    EXPECT_EQ(im->GetDriveCount(), 2);
    EXPECT_FALSE(openBlocks("mmcdisc:/0/5/0/mode1"));
    EXPECT_TRUE(openBlocks("mmcdisc:/0/1/0/mode1")) << "the enumerated drive is found";
    EXPECT_EQ(enumerations(), 1) << "the enumeration runs once per scheme";

    // No disc in the writer: its entry holds none, and each request looks again, within
    // 15000 ms too.
    commands(0);
    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        EXPECT_FALSE(openBlocks("mmcdisc:/0/0/0/mode1"));
        EXPECT_FALSE(commands(0).empty());
    }
}

// A pressed DVD-ROM and BD-ROM read whole, in a drive whose capabilities page reports no
// writing (so that the reader's driver, which rebuilds the layout from the TOC, serves it) and in
// a recorder: the track, the disc's stream and the "mmcdisc:" stream hold every block of the
// image, the last one included. A pressed CD in such a reader still leaves out the two run-out
// blocks before the lead-out, which the TOC cannot tell from data.
TEST_F(DiscSchemePair, APressedDvdOrBdReadsWholeInAReaderAndARecorderAndACdLeavesItsRunOut)
{
    // Reads every medium, writes none (byte 3), 256 kB/s at most.
    const std::string readerPage = "Page2A=2A 14 3F 00 F1 03 29 00 1B 90 01 00 08 00 1B 90 00 00 00 00 01 00\n";
    struct Row {
        const char* what;
        std::string target;  // the drive's section after its image
        bool reader;
        std::uint64_t imageBlocks, readBlocks;
    };
    const Row rows[] = {
        {"DVD-ROM in a reader", "Medium=DVD-ROM\nProfiles=0008,0010\n" + readerPage, true, 1728, 1728},
        {"DVD-ROM in a recorder", "Medium=DVD-ROM\n", false, 1728, 1728},
        {"BD-ROM in a reader", "Medium=BD-ROM\nProfiles=0008,0010,0040\n" + readerPage, true, 1040, 1040},
        {"BD-ROM in a recorder", "Medium=BD-ROM\n", false, 1040, 1040},
        {"CD-ROM in a reader", "Medium=CD-ROM\nProfiles=0008\n" + readerPage, true, 600, 598},
    };
    const int count = static_cast<int>(std::size(rows));
    std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=" + std::to_string(count) +
                      "\nMaxTransfer=65536\n";
    std::vector<Bytes> images;
    for (int t = 0; t < count; ++t) {
        images.push_back(streamtest::pattern(rows[t].imageBlocks * kUserData, static_cast<std::uint8_t>(t + 1)));
        const std::string image = "disc" + std::to_string(t) + ".img";
        writeImage(image, images.back());
        ini += "[Adapter0.Target" + std::to_string(t) + "]\nVendor=EMUDRV\nProduct=DRIVE " + std::to_string(t) +
               "\nRevision=1.00\nImage=" + image + "\n" + rows[t].target;
    }
    startOver(ini);
    ASSERT_EQ(static_cast<IManager*>(manager)->GetReaderCount(), 0);
    for (int t = 0; t < count; ++t) {
        const Row& row = rows[t];
        SCOPED_TRACE(row.what);
        const std::string url = "mmcdisc:/0/" + std::to_string(t) + "/0/mode1";
        Ref<IBlockReadStream> s = openBlocks(url.c_str());
        ASSERT_TRUE(s);
        Ref<ICDReader_Internal> drive = driveAt(t);
        ASSERT_TRUE(drive);
        EXPECT_EQ(drive->CanWrite(), !row.reader) << "the driver the row means";
        EXPECT_EQ(s->GetBlockCount(), row.readBlocks);

        Ref<ICDR> disc = Ref<ICDR>::adopt(scheme->GetDisc(0, t, 0));
        ASSERT_TRUE(disc);
        ASSERT_EQ(disc->GetTrackCount(), 1);
        Ref<ITrack> track = Ref<ITrack>::adopt(disc->GetTrack(0));
        ASSERT_TRUE(track);
        EXPECT_EQ(track->GetLength(), static_cast<std::int64_t>(row.readBlocks));
        Ref<IBlockReadStream> whole = Ref<IBlockReadStream>::adopt(disc->CreateDiscReadStream(8));
        ASSERT_TRUE(whole);
        EXPECT_EQ(whole->GetBlockCount(), row.readBlocks);

        Bytes last(kUserData);
        ASSERT_TRUE(s->Skip(row.readBlocks - 1));
        ASSERT_EQ(s->Read(last.data(), 1), kUserData);
        const auto at = images[t].begin() + static_cast<std::ptrdiff_t>((row.readBlocks - 1) * kUserData);
        EXPECT_EQ(last, Bytes(at, at + kUserData)) << "the last block read is the image's";
    }
}

// The Wine half of the pair with cmp: the disc of a CD drive holding the genisoimage image,
// read as mode 1 blocks into the file that ORBX_DISC_SCHEME_OUT names.
TEST_F(DiscSchemePair, TheMode1BlocksOfAPressedDiscAreItsImage)
{
    const char* out = std::getenv("ORBX_DISC_SCHEME_OUT");
    ASSERT_NE(out, nullptr);
    ASSERT_NE(std::string(ORBX_STREAM_TEST_ISO), "") << "genisoimage was not found when the build was configured";
    std::wstring iso = L"Z:";
    for (const char* p = ORBX_STREAM_TEST_ISO; *p; ++p)
        iso += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    const Bytes image = streamtest::readFile(iso);
    ASSERT_EQ(image.size() % kUserData, 0u);
    start(image);

    Ref<IBlockReadStream> s = openBlocks("mmcdisc:/0/1/0/mode1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetBlockSize(), kUserData);
    const Bytes read = readAll(s.get());
    EXPECT_EQ(read.size(), image.size());
    std::string target = "Z:";
    for (const char* p = out; *p; ++p)
        target += *p == '/' ? '\\' : *p;
    std::ofstream(target, std::ios::binary).write(reinterpret_cast<const char*>(read.data()), long(read.size()));
}

} // namespace
