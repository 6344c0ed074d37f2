// The disc read as a whole on virtual drives: its tracks joined in one sector format with
// zero blocks for what a track cannot give and for the gaps, its sessions joined with the
// space between them, the session format code, the PMA entries, the information objects and
// their cache, and the write speeds of a medium that is no longer there.
#include "VirtualDiscFixture.h"

#include "orbx/IEnum.h"
#include "orbx/IString.h"
#include "orbx/ICDInfo.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"

#include <algorithm>
#include <cstring>

namespace {

using disctest::Bytes;
using orbx::Ref;

// SCSI operation codes of READ(10) and READ CD, the two commands that reads() counts in the bus
// log.
constexpr int kRead10 = 0x28;
constexpr int kReadCd = 0xBE;

// An audio track of 300 blocks at 0, then a mode-1 data track at 600 over `data`.
std::string audioThenData(std::size_t dataBlocks)
{
    // Blocks 300 to 599 belong to no track, so this layout gives every whole-disc stream a gap of
    // 300 blocks to fill.
    return "Medium=CD-ROM\nTracks=2\n"
           "[T.Track1]\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n"
           "[T.Track2]\nStart=600\nSize=" +
           std::to_string(dataBlocks) + "\nType=data\nBlockSize=2048\n";
}

// The range is half open and counted in bytes, so callers multiply block numbers by the block
// size; `to` must not lie beyond the end of `bytes`.
bool allZero(const Bytes& bytes, std::size_t from, std::size_t to)
{
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                       bytes.begin() + static_cast<std::ptrdiff_t>(to), [](unsigned char b) { return b == 0; });
}

class DiscStreams : public disctest::VirtualDisc {
protected:
    // The virtual CD of audioThenData over these bytes.
    void openAudioThenData(const Bytes& audio, const Bytes& data)
    {
        // The image has no bytes for the gap: the data follows the samples directly at byte 300 *
        // 2352 = 705,600, although its track starts at block 600.
        Bytes image = audio;
        image.insert(image.end(), data.begin(), data.end());
        bus.folder.write("t0.img", std::string(image.begin(), image.end()));
        // The division drops a partial last block, so `data` has to be a whole number of 2048-byte
        // blocks for the track to cover all of it.
        open(audioThenData(data.size() / 2048), "VIRTUAL CD");
    }
    // Counts the read commands logged since the last bus.clearLog(), so a test clears the log
    // right before the call it wants to measure.
    int reads()
    {
        int n = 0;
        for (const devtest::LogEntry& e : log())
            n += e.opcode == kRead10 || e.opcode == kReadCd;
        return n;
    }
};

TEST_F(DiscStreams, TheDiscReadAsUserDataHasZeroBlocksForTheAudioTrackAndTheGap)
{
    const Bytes audio = disctest::patternBlocks(300, 2352);
    const Bytes data = disctest::patternBlocks(40, 2048);
    openAudioThenData(audio, data);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetTrackCount(), 2);

    auto user = Ref<orbx::IBlockReadStream>::adopt(disc->CreateDiscReadStream(8));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetBlockSize(), 2048u);
    ASSERT_EQ(user->GetBlockCount(), 640u) << "the audio track, the gap up to 600 and the data track";
    const Bytes bytes = disctest::readAll(user.get(), 64);
    // The size is asserted before the comparisons because they run on iterators up to block 640; a
    // shorter result would send them past the end.
    ASSERT_EQ(bytes.size(), 640u * 2048);
    // Covers both kinds of filler at once: blocks 0 to 299 stand for the audio track, which has no
    // user data, and 300 to 599 for the gap.
    EXPECT_TRUE(allZero(bytes, 0, 600 * 2048));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin() + 600 * 2048));

    // Raw sectors: the samples as they are, the gap as zeros, the data track behind its sync.
    auto raw = Ref<orbx::IBlockReadStream>::adopt(disc->CreateDiscReadStream(0));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetBlockSize(), 2352u);
    ASSERT_EQ(raw->GetBlockCount(), 640u);
    const Bytes sectors = disctest::readAll(raw.get(), 64);
    ASSERT_EQ(sectors.size(), 640u * 2352);
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), sectors.begin()));
    EXPECT_TRUE(allZero(sectors, 300 * 2352, 600 * 2352));
    // The first and the last data block. A raw mode-1 sector is 12 sync bytes (00, ten times FF,
    // 00), a 4-byte header whose last byte at offset 15 is the mode, then the 2048 user bytes from
    // offset 16.
    for (std::size_t b : {0u, 39u}) {
        const std::size_t at = (600 + b) * 2352;
        EXPECT_EQ(sectors[at], 0x00);
        EXPECT_EQ(sectors[at + 1], 0xFF) << "sync of data block " << b;
        EXPECT_EQ(sectors[at + 15], 1) << "mode byte of data block " << b;
        EXPECT_EQ(std::memcmp(sectors.data() + at + 16, data.data() + b * 2048, 2048), 0) << "data block " << b;
    }
}

TEST_F(DiscStreams, AReadStreamTakesOnlyARangeOfTheDiscsTracks)
{
    const Bytes data = disctest::patternBlocks(40, 2048);
    openAudioThenData(disctest::patternBlocks(300, 2352), data);
    auto disc = create(0);
    ASSERT_TRUE(disc);

    // The arguments after the sector format are a zero-based track index and a number of tracks,
    // so 1, 1 is the second track alone.
    auto second = Ref<orbx::IBlockReadStream>::adopt(disc->CreateReadStream(8, 1, 1));
    ASSERT_TRUE(second);
    EXPECT_TRUE(disctest::readAll(second.get()) == data) << "the data track alone, no gap behind the last track";
    // An index equal to the track count is accepted as long as no track is asked for; the stream
    // is empty but still knows its block size.
    auto none = Ref<orbx::IBlockReadStream>::adopt(disc->CreateReadStream(8, 2, 0));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetBlockCount(), 0u);
    EXPECT_EQ(none->GetBlockSize(), 2048u);

    struct Range {
        std::int32_t first, count;
    };
    // In turn: a negative index, one track too many, a start behind the last track, a negative
    // count, and a count whose sum with the index, 1 + 0x7FFFFFFF, no longer fits in 32 signed
    // bits.
    for (Range r : {Range{-1, 1}, Range{0, 3}, Range{2, 1}, Range{1, -1}, Range{1, 0x7FFFFFFF}})
        EXPECT_EQ(disc->CreateReadStream(8, r.first, r.count), nullptr) << r.first << " + " << r.count;
}

TEST_F(DiscStreams, ADiscWithoutItsStructureReadsAsAnEmptyStream)
{
    openAudioThenData(disctest::patternBlocks(300, 2352), disctest::patternBlocks(40, 2048));
    // With this argument create() hands out a disc that is not attached, which the assertion below
    // confirms before the streams are tried.
    auto disc = create(3);
    ASSERT_TRUE(disc);
    ASSERT_FALSE(disc->IsPseudoAttached());
    auto empty = Ref<orbx::IBlockReadStream>::adopt(disc->CreateDiscReadStream(8));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetBlockCount(), 0u);
    EXPECT_EQ(empty->GetBlockSize(), 2048u);
    // The caller still gets a usable stream, so the last error is what tells a missing structure
    // from a disc that is really empty.
    EXPECT_EQ(ORBX_GetLastError(), -41);
    // Unlike the whole-disc stream, a track range cannot be met without the structure and yields
    // null.
    EXPECT_EQ(disc->CreateReadStream(8, 0, 1), nullptr);
}

// The Wine half of a pair: the genisoimage image as the data track behind an audio track;
// on Linux dd builds the expected stream from 600 zero blocks and the image, cmp judges.
class DiscReadStreamPair : public DiscStreams {};

TEST_F(DiscReadStreamPair, AudioAndImageTrackAsUserData)
{
    // A missing output folder fails the test, while a missing image only skips it, so the folder
    // is checked first.
    const std::wstring out = disctest::windowsPathFromEnv("ORBX_DISC_READ_OUT");
    ASSERT_FALSE(out.empty()) << "ORBX_DISC_READ_OUT names the folder of the pair";
    if (std::string(ORBX_DISC_TEST_ISO).empty())
        GTEST_SKIP() << "no genisoimage image";
    const Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_DISC_TEST_ISO));
    // openAudioThenData counts whole blocks only; a remainder would be in the image file but not
    // in the track, and the two halves of the pair would differ.
    ASSERT_EQ(iso.size() % 2048, 0u);
    openAudioThenData(disctest::patternBlocks(300, 2352), iso);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    auto user = Ref<orbx::IBlockReadStream>::adopt(disc->CreateDiscReadStream(8));
    ASSERT_TRUE(user);
    ASSERT_TRUE(disctest::writeFile(out + L"\\disc8.bin", disctest::readAll(user.get(), 64)));
}

struct FormatCase {
    const char* what;
    const char* medium;
    std::int32_t expected;
};

TEST_F(DiscStreams, TheLastDataTrackDecidesTheSessionFormat)
{
    // An audio track behind a data track does not count: mode 2 then audio stays 0x20. Audio alone
    // gives 0x00, the same value as mode 1, and only a disc without tracks gives 0xFF.
    const FormatCase cases[] = {
        {"mode 2 then mode 1", "Medium=CD-ROM\nTracks=2\n[T.Track1]\nStart=0\nSize=100\nType=mode2\nBlockSize=2336\n"
                               "[T.Track2]\nStart=300\nSize=100\nType=data\nBlockSize=2048\n", 0x00},
        {"mode 1 then mode 2", "Medium=CD-ROM\nTracks=2\n[T.Track1]\nStart=0\nSize=100\nType=data\nBlockSize=2048\n"
                               "[T.Track2]\nStart=300\nSize=100\nType=mode2\nBlockSize=2336\n", 0x20},
        {"mode 2 then audio", "Medium=CD-ROM\nTracks=2\n[T.Track1]\nStart=0\nSize=100\nType=mode2\nBlockSize=2336\n"
                              "[T.Track2]\nStart=300\nSize=100\nType=audio\nBlockSize=2352\n", 0x20},
        {"audio only", "Medium=CD-ROM\nTracks=1\n[T.Track1]\nStart=0\nSize=100\nType=audio\nBlockSize=2352\n", 0x00},
        {"no track", "Medium=CD-R\n", 0xFF},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.medium);
        auto disc = create(0);
        ASSERT_TRUE(disc);
        EXPECT_EQ(disc->GetSessionFormat(), c.expected);
        disc->Detach();
        EXPECT_EQ(disc->GetSessionFormat(), 0xFF) << "without the structure";
        // The disc is let go before the drive, and the fixture's drive pointer is cleared after
        // its release, so that the next case opens its own medium with no drive left over.
        disc.reset();
        drive->Release();
        drive = nullptr;
    }
}

// Session 1 ends at 2000 and session 2's first track starts 11,400 blocks later: behind the
// lead-out and lead-in between them (11,250 blocks) lies the track's pregap of 150.
constexpr char kTwoSessionsApart[] = "Medium=CD-R\nStatus=complete\nTracks=2\n"
                                     "[T.Track1]\nSession=1\nStart=0\nSize=2000\n"
                                     "[T.Track2]\nSession=2\nStart=13400\nSize=300\n";

TEST_F(DiscStreams, TheSessionsStreamHoldsTheSpaceBetweenSessionsAsZeroBlocks)
{
    open(kTwoSessionsApart);
    auto disc = create(0);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 2);
    auto first = Ref<orbx::ISession>::adopt(disc->GetSession(0));
    auto second = Ref<orbx::ISession>::adopt(disc->GetSession(1));
    const std::int64_t firstLength = first->GetLength();
    ASSERT_EQ(first->GetStart() + firstLength, 2000);
    EXPECT_EQ(disc->GetFirstSessionDataStart(), -150) << "the first pregap; a recorded session has no leading blocks";
    // Track 2 starts at 13,400; less its pregap of 150 that is 13,250, which equals 2000 + 11,250.
    ASSERT_EQ(second->GetStart(), 2000 + 11250) << "the second session's own area begins with the pregap";

    // The argument is a read mode, not the sector format that CreateDiscReadStream takes: 4 here
    // and 8 there both give 2048-byte blocks.
    auto blocks = Ref<orbx::IBlockReadStream>::adopt(disc->CreateSessionsBlockStream(4));
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->GetBlockSize(), 2048u);
    ASSERT_EQ(blocks->GetBlockCount(), std::uint64_t(firstLength + 11250 + second->GetLength()));
    // Skip counts in blocks and leaves the stream at the first block behind session 1, where the
    // space between the sessions begins.
    ASSERT_TRUE(blocks->Skip(std::uint64_t(firstLength)));
    // Filled with a value other than zero, so that the zeros found afterwards must have been
    // written by Read.
    Bytes gap(11250 * 2048, 0xEE);
    // Read takes a number of blocks but returns bytes: 11,250 * 2048 = 23,040,000.
    ASSERT_EQ(blocks->Read(gap.data(), 11250), gap.size());
    EXPECT_TRUE(allZero(gap, 0, gap.size()));

    auto bytes = Ref<orbx::IReadStream>::adopt(disc->CreateDiscByteStream(4));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->GetSize(), blocks->GetBlockCount() * 2048);
}

TEST_F(DiscStreams, WithoutSessionsTheSessionsStreamIsEmptyInTheReadModesBlockSize)
{
    open("Medium=CD-R\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->GetSessionCount(), 0);
    struct ModeCase {
        std::int32_t readMode;
        std::uint64_t blockSize;
    };
    // With no session to take a size from, the block size follows from the read mode alone, so an
    // empty stream can still be used to size a buffer.
    for (ModeCase c : {ModeCase{1, 2448}, ModeCase{5, 2048}, ModeCase{0, 2352}}) {
        auto blocks = Ref<orbx::IBlockReadStream>::adopt(disc->CreateSessionsBlockStream(c.readMode));
        ASSERT_TRUE(blocks) << c.readMode;
        EXPECT_EQ(blocks->GetBlockSize(), c.blockSize) << c.readMode;
        EXPECT_EQ(blocks->GetBlockCount(), 0u) << c.readMode;
    }
    // Without a session there is no pregap either, hence 0 and not the -150 of a recorded disc.
    EXPECT_EQ(disc->GetFirstSessionDataStart(), 0);
}

TEST_F(DiscStreams, AfterTheMediumWasSwappedTheWriteSpeedsAreRefused)
{
    open("Medium=CD-R\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    auto speeds = Ref<orbx::IEnum>::adopt(disc->EnumWriteSpeeds());
    EXPECT_TRUE(speeds) << "the drive's speeds for the disc in it";
    swapMedium("Medium=CD-RW\nStatus=complete\n");
    // Drops the messages gathered so far, so that the one expected below can only come from the
    // refused call.
    seen.all.clear();
    // The disc object still describes the CD-R it was created for; it refuses instead of reporting
    // speeds that belong to the new medium.
    EXPECT_EQ(disc->EnumWriteSpeeds(), nullptr);
    ASSERT_EQ(seen.only({-93}), (std::vector<disctest::DiscMessages::Message>{{22, 1, -93}}));
    EXPECT_EQ(ORBX_GetLastError(), -93);
}

TEST_F(DiscStreams, TheBlockingFactorIsTheDrivesForTheDiscType)
{
    struct Case {
        const char* medium;
        std::int32_t factor;
    };
    for (Case c : {Case{"Medium=CD-R\n", 1}, Case{"Medium=DVD+RW\nFormatted=1\n", 16}, Case{"Medium=BD-R\n", 32}}) {
        SCOPED_TRACE(c.medium);
        open(c.medium);
        auto disc = create(0);
        ASSERT_TRUE(disc);
        EXPECT_EQ(disc->GetBlockingFactor(), c.factor);
        disc->Detach();
        // The fallback equals the CD-R factor, so it is the DVD+RW and BD-R cases, going from 16
        // and 32 to 1, that show the information is really gone.
        EXPECT_EQ(disc->GetBlockingFactor(), 1) << "without disc information";
        disc.reset();
        drive->Release();
        drive = nullptr;
    }
}

TEST_F(DiscStreams, PmaEntriesAreFoundByTrackNumberBelowPoint99)
{
    open("Medium=CD-R\nStatus=appendable\nTracks=1\n[T.Track1]\nStart=0\nSize=500\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    Ref<orbx::ICDReader_Internal> reader = Ref<orbx::ICDReader_Internal>::adopt(disc->GetDrive());
    auto read = Ref<orbx::ICDInfo>::adopt(reader->ReadDiscInfo(0x53E));
    ASSERT_TRUE(read);
    // The entries are edited in a clone, which leaves the information object returned by the
    // reader as it was.
    auto info = Ref<orbx::ICDInfo>::adopt(read->Clone());
    // Room for three entries is allocated only if the information came without a PMA buffer.
    if (!info->GetPma()) {
        ASSERT_TRUE(info->Allocate(static_cast<std::int32_t>(orbx::CDInfoBuffer::Pma), 3));
    }
    ASSERT_GE(info->GetPmaCount(), 3u);
    std::uint8_t* pma = info->GetPma();
    // Out of order on purpose of the lookup: track 2 sits at index 1, while index 2 holds track 1,
    // so a search by position would return the wrong entry.
    const std::uint8_t points[3] = {99, 2, 1};
    for (int i = 0; i < 3; ++i) {
        // The buffer has a 4-byte header and then entries of 11 bytes with POINT at offset 3.
        // Entry 1 starts at 15 and has its POINT at 18; its last byte is set to 0xA1 as a mark to
        // recognise it by.
        std::memset(pma + 4 + 11 * i, 0, 11);
        pma[4 + 11 * i + 3] = points[i];
        pma[4 + 11 * i + 10] = std::uint8_t(0xA0 + i);
    }
    ASSERT_TRUE(disc->Refresh(info.get(), true));

    const std::uint8_t* two = disc->GetPmaEntry(2);
    ASSERT_NE(two, nullptr);
    // The address is the one inside `info`, so after Refresh the disc works on this very object
    // and not on a copy.
    EXPECT_EQ(two, pma + 4 + 11);
    EXPECT_EQ(two[10], 0xA1);
    // Entry 0 does carry POINT 99, so null here comes from the limit on track numbers, not from a
    // failed search.
    EXPECT_EQ(disc->GetPmaEntry(99), nullptr) << "POINT 99 names no track";
    EXPECT_EQ(disc->GetPmaEntry(3), nullptr);
    disc->Detach();
    EXPECT_EQ(disc->GetPmaEntry(2), nullptr) << "the pointer lives only as long as the information";
}

TEST_F(DiscStreams, TheFilesystemInformationIsAnalysedOncePerStalePeriod)
{
    open("Medium=CD-ROM\nTracks=1\n[T.Track1]\nStart=0\nSize=300\nType=data\nBlockSize=2048\n", "VIRTUAL CD");
    auto disc = create(0x10);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->GetDiscInfo(3, 0), nullptr);
    EXPECT_EQ(disc->GetDiscInfo(32, 0), nullptr);

    // Creating the disc may have read from it already; clearing the log leaves only the reads of
    // the analysis.
    bus.clearLog();
    auto first = Ref<orbx::IInterface>::adopt(disc->GetDiscInfo(8, orbx::iid::FilesystemDiscInfo));
    ASSERT_TRUE(first);
    EXPECT_GT(reads(), 0) << "the analysis reads the disc";
    bus.clearLog();
    auto again = Ref<orbx::IInterface>::adopt(disc->GetDiscInfo(8, orbx::iid::FilesystemDiscInfo));
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(reads(), 0) << "the cache answers";
    EXPECT_EQ(disc->GetDiscInfo(8, orbx::iid::Enum), nullptr) << "an interface the object does not have";

    // Detaching and attaching again ends the life of the cached object. `first` still holds the
    // old one, so its address cannot be reused and the pointer comparison below is reliable.
    ASSERT_TRUE(disc->Detach());
    ASSERT_TRUE(disc->Attach());
    bus.clearLog();
    auto afterDetach = Ref<orbx::IInterface>::adopt(disc->GetDiscInfo(8, orbx::iid::FilesystemDiscInfo));
    ASSERT_TRUE(afterDetach);
    EXPECT_NE(afterDetach.get(), first.get());
    EXPECT_GT(reads(), 0) << "analysed again";
}

} // namespace
