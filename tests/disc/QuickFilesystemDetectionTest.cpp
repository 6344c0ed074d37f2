// The disc object's quick file-system detection on virtual CD-ROMs: the five records it makes
// for small fixtures and for images made by outside tools, which blocks it reads, the order of
// sessions, the combined state, and enumerators that outlive the disc's list.
#include "VirtualDiscFixture.h"

#include "orbx/IEnum.h"
#include "orbx/IQuickFilesystemInfo.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using disctest::Bytes;
using orbx::Ref;
using States = std::array<std::int32_t, 5>;  // by kind: ISO 9660, UDF, FAT, other data, Joliet

constexpr std::size_t kBlock = 2048;
// The SCSI commands READ(10) and READ CD; blocksRead looks for these two in the drive's log.
constexpr int kRead10 = 0x28;
constexpr int kReadCd = 0xBE;
constexpr std::int32_t kNoMain = -1;

// What one enumeration showed. states is indexed by kind, and records counts the records met,
// including any beyond the five that states can hold.
struct Detected {
    States states{};
    std::int32_t main = kNoMain;  // the kind flagged as the main file system
    int records = 0;
};

Detected detected(orbx::ICDR* disc)
{
    Detected d;
    // 99 is a state that no test expects, so a record that did not come shows up in a comparison
    // instead of passing as 0.
    d.states.fill(99);
    auto infos = Ref<orbx::IEnum>::adopt(disc->EnumQuickFilesystemInfos());
    // Without an enumerator the result has 0 records and each state is still 99.
    if (!infos)
        return d;
    while (infos->HasMore()) {
        auto info = Ref<orbx::IQuickFilesystemInfo>::adopt(
            static_cast<orbx::IQuickFilesystemInfo*>(infos->Next(orbx::iid::QuickFilesystemInfo)));
        if (!info)
            continue;
        EXPECT_EQ(info->GetKind(), d.records) << "records in kind order";
        EXPECT_EQ(info->GetValueA(), -1);
        EXPECT_EQ(info->GetValueB(), -1);
        // The limit keeps a sixth record from writing past the array; records still counts it, so
        // a check for 5 would fail.
        if (d.records < 5)
            d.states[static_cast<std::size_t>(d.records)] = info->GetState();
        if (info->IsMainFilesystem()) {
            // main must still be unset here, which makes a second record flagged as main fail the
            // test.
            EXPECT_EQ(d.main, kNoMain) << "one main file system at most";
            d.main = info->GetKind();
        }
        ++d.records;
    }
    return d;
}

Bytes zeros(std::size_t blocks) { return Bytes(blocks * kBlock, 0); }

// Writes the start of an ISO 9660 volume descriptor: type, "CD001", version 1 and an optional text
// from byte 8 on. Type 1 is the primary one, 2 a supplementary one and 255 the terminator. Block
// 16 starts at byte 32768, and the image must already be long enough.
void volumeDescriptor(Bytes& image, std::size_t block, std::uint8_t type, const char* text = nullptr)
{
    std::uint8_t* d = image.data() + block * kBlock;
    d[0] = type;
    std::memcpy(d + 1, "CD001", 5);
    d[6] = 1;
    if (text)
        std::memcpy(d + 8, text, std::strlen(text));
}

// A Joliet descriptor is a supplementary one with an escape sequence at byte 88. Without these
// three bytes it would be a type 2 descriptor like any other.
void jolietDescriptor(Bytes& image, std::size_t block)
{
    volumeDescriptor(image, block, 2);
    const std::uint8_t escape[3] = {0x25, 0x2F, 0x45};
    std::memcpy(image.data() + block * kBlock + 88, escape, 3);
}

// The text of one track section, with start and size in blocks. A session of 0 leaves the Session
// key out, for media described without sessions.
std::string dataTrack(std::size_t blocks, int number = 1, std::int64_t start = 0, int session = 0)
{
    return "[T.Track" + std::to_string(number) + "]\n" + (session ? "Session=" + std::to_string(session) + "\n" : "") +
           "Start=" + std::to_string(start) + "\nSize=" + std::to_string(blocks) + "\nType=data\nBlockSize=2048\n";
}

class QuickDetection : public disctest::VirtualDisc {
protected:
    // A CD-ROM whose one data track is the image.
    Ref<orbx::ICDR> dataDisc(const Bytes& image)
    {
        bus.folder.write("t0.img", std::string(image.begin(), image.end()));
        // Set before the track text is built from it, and used later to find the blocks at the end
        // of the image.
        imageBlocks = image.size() / kBlock;
        open("Medium=CD-ROM\nTracks=1\n" + dataTrack(imageBlocks), "VIRTUAL CD");
        return create(0);
    }
    Ref<orbx::ICDR> isoDisc(const char* name)
    {
        const Bytes iso = disctest::readFile(disctest::windowsPathOf(std::string(ORBX_TESTDATA_DIR "/libcdio/") + name));
        // A file that is not a whole number of blocks would be rounded down in imageBlocks, and
        // the track would lose its end.
        EXPECT_EQ(iso.size() % kBlock, 0u) << name;
        return dataDisc(iso);
    }
    // The blocks that the drive was asked to read since the log was last cleared.
    std::vector<std::uint32_t> blocksRead()
    {
        std::vector<std::uint32_t> blocks;
        for (const devtest::LogEntry& e : log()) {
            if (e.opcode != kRead10 && e.opcode != kReadCd)
                continue;
            // Both commands hold the first block in bytes 2 to 5, highest byte first. The count is
            // in bytes 7 and 8 for READ(10) and in 6 to 8 for READ CD. A READ(10) with 16 as
            // address and 2 as count yields blocks 16 and 17.
            const std::uint32_t lba = std::uint32_t(e.cdb[2]) << 24 | e.cdb[3] << 16 | e.cdb[4] << 8 | e.cdb[5];
            const std::uint32_t count =
                e.opcode == kRead10 ? std::uint32_t(e.cdb[7]) << 8 | e.cdb[8] : std::uint32_t(e.cdb[6]) << 16 | e.cdb[7] << 8 | e.cdb[8];
            for (std::uint32_t i = 0; i < count; ++i)
                blocks.push_back(lba + i);
        }
        return blocks;
    }
    bool wasRead(std::uint32_t block)
    {
        const std::vector<std::uint32_t> blocks = blocksRead();
        return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
    }
    std::size_t imageBlocks = 0;
};

// One disc per case: the virtual drive keeps a scenario's image open until the test ends.
struct FixtureCase {
    const char* what;
    // A function and not the bytes themselves, so an image is built when its test runs and not
    // when the cases are registered.
    Bytes (*image)();
    States states;
    std::int32_t main;
    std::int32_t combined;
};

class QuickDetectionOfFixture : public QuickDetection, public ::testing::WithParamInterface<FixtureCase> {};

TEST_P(QuickDetectionOfFixture, RecordsAndCombinedState)
{
    const FixtureCase& c = GetParam();
    auto disc = dataDisc(c.image());
    ASSERT_TRUE(disc);
    const Detected d = detected(disc.get());
    EXPECT_EQ(d.records, 5);
    EXPECT_EQ(d.states, c.states);
    EXPECT_EQ(d.main, c.main);
    // One present file system makes the combined state 1, even beside a 2 as on the FAT image.
    // With a 2 and no 1 it is 2, and with nothing but zeros it is 0.
    EXPECT_EQ(disc->GetFilesystemState(), c.combined);
}

Bytes dataWithoutMark()
{
    Bytes data = zeros(300);
    // A single non-zero byte is enough to make the disc count as holding data, though nothing in
    // it identifies a file system.
    data[5] = 1;
    return data;
}

Bytes emptyMediaBehindJoliet()
{
    Bytes image = zeros(300);
    volumeDescriptor(image, 16, 1);
    jolietDescriptor(image, 17);
    // The text in the terminator overrules the descriptors before it: neither ISO 9660 nor Joliet
    // is reported. It is in lower case here and in upper case in the test on the UDF anchor, so
    // either must be recognised.
    volumeDescriptor(image, 18, 255, "empty media");
    return image;
}

Bytes fatBootSector()
{
    Bytes fat = zeros(300);
    std::memcpy(fat.data() + 3, "MSWIN4.0", 8);
    // 0x55 and 0xAA at the end of the first 512 bytes are the boot sector signature that belongs
    // to a FAT volume.
    fat[510] = 0x55;
    fat[511] = 0xAA;
    return fat;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, QuickDetectionOfFixture,
    ::testing::Values(FixtureCase{"zeros", [] { return zeros(300); }, {0, 0, 0, 0, 0}, kNoMain, 0},
                      FixtureCase{"dataWithoutMark", dataWithoutMark, {0, 0, 2, 2, 0}, kNoMain, 2},
                      FixtureCase{"emptyMediaBehindJoliet", emptyMediaBehindJoliet, {0, 0, 0, 0, 0}, kNoMain, 0},
                      FixtureCase{"fatBootSector", fatBootSector, {0, 0, 1, 2, 0}, orbx::quick_fs_kind::Fat, 1}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.what); });

TEST_F(QuickDetection, AnAudioOnlyDiscHasNoFilesystemAndIsNotRead)
{
    // The audio blocks are filled with a non-zero byte, so a detection that took them for data
    // would not find an empty disc.
    bus.folder.write("t0.img", std::string(300 * 2352, '\x5a'));
    open("Medium=CD-ROM\nTracks=1\n[T.Track1]\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n", "VIRTUAL CD");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    bus.clearLog();
    const Detected d = detected(disc.get());
    EXPECT_EQ(d.records, 5);
    EXPECT_EQ(d.states, (States{0, 0, 0, 0, 0}));
    EXPECT_EQ(d.main, kNoMain);
    EXPECT_EQ(disc->GetFilesystemState(), 0);
    EXPECT_TRUE(blocksRead().empty());
}

TEST_F(QuickDetection, AnEmptyMediaTerminatorLeavesTheUdfAnchorUnread)
{
    // With 300 blocks, 256 and the last one, 299, are places where a UDF anchor can stand; neither
    // may be read once the terminator has declared the medium empty.
    Bytes image = zeros(300);
    volumeDescriptor(image, 16, 1);
    volumeDescriptor(image, 17, 255, "EMPTY MEDIA");
    image[256 * kBlock] = 2;  // not an anchor, but data where one would be
    auto disc = dataDisc(image);
    ASSERT_TRUE(disc);
    bus.clearLog();
    EXPECT_EQ(detected(disc.get()).states, (States{0, 0, 0, 0, 0}));
    EXPECT_FALSE(wasRead(256));
    EXPECT_FALSE(wasRead(299));
}

struct ImageCase {
    const char* name;
    // The file to open. The separate name is for the test, since GoogleTest allows no hyphen in
    // one: test-udf1.iso runs as test_udf1.
    const char* image;
    States states;
    std::int32_t main;
};

class QuickDetectionOfImage : public QuickDetection, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(QuickDetectionOfImage, RecordsAndTheAnchorsRead)
{
    const ImageCase& c = GetParam();
    auto disc = isoDisc(c.image);
    ASSERT_TRUE(disc);
    bus.clearLog();
    const Detected d = detected(disc.get());
    EXPECT_EQ(d.states, c.states);
    EXPECT_EQ(d.main, c.main);
    EXPECT_EQ(disc->GetFilesystemState(), 1);
    // UDF allows an anchor at block 256, at 256 blocks before the last one or at the last one. The
    // places near the end need not be read when the first one is valid.
    if (c.states[orbx::quick_fs_kind::Udf] == 1) {
        EXPECT_TRUE(wasRead(256));
        EXPECT_FALSE(wasRead(static_cast<std::uint32_t>(imageBlocks - 256))) << "the anchor at 256 was enough";
        EXPECT_FALSE(wasRead(static_cast<std::uint32_t>(imageBlocks - 1)));
    }
    // On Linux isoinfo and udfinfo judge the states of kinds 0, 1 and 4 written here.
    const std::wstring out = disctest::windowsPathFromEnv("ORBX_QUICKFS_OUT");
    if (out.empty())
        return;
    const std::string line = std::string(c.image) + " " + std::to_string(d.states[0]) + " " +
                             std::to_string(d.states[1]) + " " + std::to_string(d.states[4]) + "\n";
    ASSERT_TRUE(disctest::writeText(out + L"\\" + std::wstring(c.name, c.name + std::strlen(c.name)) + L".states", line));
}

// When several are present, UDF is the main file system before Joliet, and Joliet before ISO 9660:
// test-udf1.iso has all three and reports UDF.
INSTANTIATE_TEST_SUITE_P(
    Images, QuickDetectionOfImage,
    ::testing::Values(ImageCase{"joliet", "joliet.iso", {1, 0, 0, 0, 1}, orbx::quick_fs_kind::Joliet},
                      ImageCase{"copying", "copying.iso", {1, 0, 0, 0, 0}, orbx::quick_fs_kind::Iso9660},
                      ImageCase{"udf102", "udf102.iso", {2, 1, 0, 0, 0}, orbx::quick_fs_kind::Udf},
                      ImageCase{"test_udf1", "test-udf1.iso", {1, 1, 0, 0, 1}, orbx::quick_fs_kind::Udf}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// The last session is probed first; what it shows present the earlier one is not probed for.
TEST_F(QuickDetection, SessionsFromTheLastAndOnlyForWhatIsStillOpen)
{
    // The first session has ISO 9660 and Joliet, the last has ISO 9660 alone. Joliet in the result
    // can thus come from the first session only.
    Bytes first = zeros(300);
    volumeDescriptor(first, 16, 1);
    jolietDescriptor(first, 17);
    volumeDescriptor(first, 18, 255);
    Bytes last = zeros(300);
    volumeDescriptor(last, 16, 1);
    volumeDescriptor(last, 17, 255);
    Bytes image = first;
    // Both tracks share one image file, in which the second follows directly after 300 blocks,
    // while on the disc it starts at block 11700.
    image.insert(image.end(), last.begin(), last.end());
    bus.folder.write("t0.img", std::string(image.begin(), image.end()));
    constexpr std::int64_t kLastStart = 11700;
    open("Medium=CD-R\nStatus=complete\nTracks=2\n" + dataTrack(300, 1, 0, 1) + dataTrack(300, 2, kLastStart, 2),
         "VIRTUAL CD");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 2);
    bus.clearLog();
    const Detected d = detected(disc.get());
    EXPECT_EQ(d.states, (States{1, 0, 0, 0, 1}));
    EXPECT_EQ(d.main, orbx::quick_fs_kind::Joliet);
    const std::vector<std::uint32_t> blocks = blocksRead();
    ASSERT_FALSE(blocks.empty());
    EXPECT_GE(blocks.front(), kLastStart) << "the last session first";
    // The primary descriptor is looked for 16 blocks into the session, here at 11716. Block 16 of
    // the first session stays unread because ISO 9660 was already settled by then.
    EXPECT_TRUE(wasRead(kLastStart + 16));
    EXPECT_TRUE(wasRead(17)) << "Joliet still open in the first session";
    EXPECT_FALSE(wasRead(16)) << "ISO 9660 was present already";
}

TEST_F(QuickDetection, DetectionRunsOncePerStalePeriodAndEnumeratorsKeepTheirRecords)
{
    const Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/joliet.iso"));
    auto disc = dataDisc(iso);
    ASSERT_TRUE(disc);
    bus.clearLog();
    // This enumerator is kept past the Detach below to show that it holds on to its records after
    // the disc has dropped them.
    auto before = Ref<orbx::IEnum>::adopt(disc->EnumQuickFilesystemInfos());
    ASSERT_TRUE(before);
    EXPECT_FALSE(blocksRead().empty());
    // The first enumeration did the reading. With the log emptied, any block read by the second
    // one would show that detection had run again.
    bus.clearLog();
    EXPECT_EQ(detected(disc.get()).states, (States{1, 0, 0, 0, 1}));
    EXPECT_TRUE(blocksRead().empty()) << "the records of the last detection answer";

    ASSERT_TRUE(disc->Detach());
    EXPECT_EQ(before->GetCount(), 5) << "taken before the Detach";
    int kinds = 0;
    while (before->HasMore()) {
        auto info = Ref<orbx::IQuickFilesystemInfo>::adopt(
            static_cast<orbx::IQuickFilesystemInfo*>(before->Next(orbx::iid::QuickFilesystemInfo)));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->GetKind(), kinds++);
    }
    EXPECT_EQ(kinds, 5);
    // Detaching empties the list without making it stale, so the new enumeration finds nothing,
    // while the older enumerator has just delivered its five records.
    EXPECT_EQ(detected(disc.get()).records, 0) << "the list is empty after Detach and not detected again";
    EXPECT_EQ(disc->GetFilesystemState(), 2);
}

TEST_F(QuickDetection, TheAttachFlagDetectsAtOnce)
{
    const Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/copying.iso"));
    bus.folder.write("t0.img", std::string(iso.begin(), iso.end()));
    open("Medium=CD-ROM\nTracks=1\n" + dataTrack(iso.size() / kBlock), "VIRTUAL CD");
    // Flag 0x4 moves the detection into the creation of the disc. The log is not cleared before
    // the next check, so the read of block 16 can be seen there.
    auto disc = create(0x4);
    ASSERT_TRUE(disc);
    EXPECT_TRUE(wasRead(16));
    bus.clearLog();
    EXPECT_EQ(detected(disc.get()).states, (States{1, 0, 0, 0, 0}));
    // The records made at creation answer the enumeration, and the drive is not asked again.
    EXPECT_TRUE(blocksRead().empty());
}

} // namespace
