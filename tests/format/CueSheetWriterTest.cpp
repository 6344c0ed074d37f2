// One session saved as a CUE sheet and its BIN file, judged by the bytes written and by
// reading the sheet back.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "device/SectorCodes.h"
#include "format/CueSheetFile.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace orbx;
using namespace imagefiletest;
using formattest::wstr;

namespace {

// The layout relied on below: 12 sync bytes, 3 address bytes and a mode byte make up the first 16;
// a mode-1 sector then has 2048 bytes of user data up to 2064 and 288 bytes of codes, 16 + 2048 +
// 288 = 2352.
constexpr std::size_t kRaw = 2352;

// Turns the build's narrow directory macro into a Windows path: "/a/b" becomes "Z:\a\b\libcdio\"
// plus the name. Each char is widened as it is, which gives the right letters for ASCII
// directories.
std::wstring testdata(const wchar_t* name)
{
    const char* dir = ORBX_TESTDATA_DIR "/libcdio/";
    std::wstring path = L"Z:" + std::wstring(dir, dir + std::strlen(dir)) + name;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

// Changes A to Z and nothing else, so a letter such as a capital omega stays as it is in the names
// the tests expect.
std::wstring lowered(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c + 32);
    return s;
}

std::string text(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Cuts out count sectors from sector first; size is for streams whose blocks aren't 2352 bytes.
// There is no bounds check: first + count must lie within bytes.
Bytes sectors(const Bytes& bytes, std::size_t first, std::size_t count, std::size_t size = kRaw)
{
    return Bytes(bytes.begin() + std::ptrdiff_t(first * size), bytes.begin() + std::ptrdiff_t((first + count) * size));
}

// Counts polls and progress; asks to stop at the poll given (0: never).
// The read-ahead's filler polls and reports from its own thread while the copy does from the
// caller's: every call that records holds the lock.
class CopyStatus final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    // Polls count from 1, so 1 stops at the very first question.
    explicit CopyStatus(int abortAtPoll = 0) : abortAt_(abortAtPoll) {}
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t, IProperties*) override {}
    // Keeps kind 5 alone, so that other kinds of progress can't break the rising sequence the
    // tests look for.
    void SetProgress(std::int32_t kind, std::int32_t percent) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (kind == 5)
            progress.push_back(percent);
    }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    // Counts polls of kind 21; other kinds are answered with false. From the chosen poll on, the
    // answer stays true, so whichever thread asks next is told to stop as well.
    bool IsAborted(std::int32_t kind) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (kind == 21)
            ++polls;
        return abortAt_ && kind == 21 && polls >= abortAt_;
    }
    IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    // The tests read this and polls without the lock, which they may do once the write has
    // returned and nobody reports any more.
    std::vector<std::int32_t> progress;
    int polls = 0;

private:
    std::mutex lock_;
    int abortAt_;
};

// A byte stream of zeros that announces size bytes and delivers only the first ones.
class ShortStream final : public CInterface_Impl<IReadStream, iid::ReadStream> {
public:
    // delivers must not exceed size for the stream to make sense; a shortage is simulated by
    // making it smaller.
    ShortStream(std::uint64_t size, std::uint64_t delivers) : size_(size), delivers_(delivers) {}
    // Hands out at most what is left of the delivered bytes. Past that point it returns 0 while
    // HasFailed stays false, so a reader learns of the shortage from the short count alone.
    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        // The subtraction is unsigned but can't wrap: position_ grows by no more than this
        // remainder, so it never passes delivers_.
        const std::uint64_t n = std::min<std::uint64_t>(length, delivers_ - position_);
        std::memset(buffer, 0, std::size_t(n));
        position_ += n;
        return std::uint32_t(n);
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    // The end is where the bytes run out, not where the announced size would put it.
    bool IsEOF() override { return position_ == delivers_; }
    bool HasFailed() override { return false; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override { return Read(buffer, length) == length; }
    // Moves as far as it can even when it returns false, so the position is then at the end of the
    // delivered bytes.
    bool Skip(std::uint32_t length) override
    {
        const std::uint64_t n = std::min<std::uint64_t>(length, delivers_ - position_);
        position_ += n;
        return n == length;
    }
    std::uint64_t GetSize() override { return size_; }
    bool Rewind() override
    {
        position_ = 0;
        return true;
    }
    bool IsReadable() override { return true; }

private:
    std::uint64_t size_, delivers_, position_ = 0;
};

// One track, counted in blocks. Starts are relative to the end of the first track's pregap: with a
// first pregap of 150 and start 0, the track's data begins at block 150 of the stream.
struct TrackSpec {
    std::int32_t mode, pregap, start, length;
    // The default keeps plain specs short; a value of 0 or more is used as given, so a test can
    // set flags.
    std::int32_t control = -1;  // -1: 4 for data, 0 for audio
};

// An image of sessions over the given block stream (null: the given blocks), each session
// with the same tracks.
Ref<ISessionedDiscImage> imageOf(const Bytes& blocks, std::int32_t blockSize, const std::vector<TrackSpec>& tracks,
                                 int sessions = 1, IBlockReadStream* given = nullptr)
{
    Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    for (int s = 0; s < sessions; ++s) {
        Ref<CSessionDesc_Impl> d = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
        d->SetBlockSize(blockSize);
        d->SetTrackCount(std::uint32_t(tracks.size()));
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const auto t = std::uint32_t(i);
            d->SetTrackNumber(t, std::int32_t(i + 1));
            d->SetTrackMode(t, tracks[i].mode);
            // Mode 3 is audio and gets 0; the other modes get 4, the data bit.
            d->SetControl(t, tracks[i].control >= 0 ? tracks[i].control : tracks[i].mode == 3 ? 0 : 4);
            d->SetPregap(t, tracks[i].pregap);
            d->SetTrackStart(t, tracks[i].start);
            d->SetTrackLength(t, tracks[i].length);
        }
        // A trailing partial block is dropped. With a given stream blocks is empty, and this count
        // isn't used.
        const std::uint64_t count = blocks.size() / std::size_t(blockSize);
        // A given stream stays the caller's: the constructor takes a further reference, whereas
        // adopt takes over the one the new stream comes with.
        Ref<IBlockReadStream> stream =
            given ? Ref<IBlockReadStream>(given)
                  : Ref<IBlockReadStream>::adopt(ProjectManager()->CreateBufferBlockReadStream(
                        blocks.data(), count, count, std::uint64_t(blockSize), nullptr));
        Ref<ISessionData> data = Ref<ISessionData>::adopt(new CSessionData_Impl(d.get(), stream.get()));
        image->AddSession(data.get(), nullptr);
    }
    // Takes a reference for the caller before the local one is released on return.
    return Ref<ISessionedDiscImage>(image.get());
}

// Gives an empty Ref when the sheet can't be read, so the tests check the result before they use
// it.
Ref<ISessionedDiscImage> parse(const std::wstring& path)
{
    return Ref<ISessionedDiscImage>::adopt(ParseCueSheet(wstr(path.c_str()).get(), nullptr));
}

// The header a mode-1 or mode-2 sector at BIN position k carries.
Bytes headerOf(std::size_t k, std::uint8_t mode)
{
    // Disc addresses start two seconds, 150 sectors, before BIN position 0. With 75 sectors a
    // second and 4500 a minute, k = 0 gives 00:02:00, and k = 2500 gives 2650, which is 00:35:25.
    const std::size_t a = k + 150;
    // Packs two decimal digits into one byte, 35 becoming 0x35; this holds for values up to 99.
    auto bcd = [](std::size_t v) { return std::uint8_t((v / 10) << 4 | (v % 10)); };
    Bytes h{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    h.insert(h.end(), {bcd(a / 4500), bcd(a % 4500 / 75), bcd(a % 75), mode});
    return h;
}

// Gives each test its own file stem, made from the test's name, so that tests don't meet each
// other's files. The stem has capitals on purpose: they make the writer's lower-casing visible.
class CueWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        stem_ = pathOf(L"CueOut_" + std::wstring(name, name + std::strlen(name)));
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too. Names that don't exist are no problem, as the result of
        // DeleteFileW is ignored. Files with other suffixes are deleted by the tests that create
        // them.
        for (const wchar_t* suffix : {L".cue", L".bin", L".cue.tmp", L".bin.tmp"}) {
            DeleteFileW((stem_ + suffix).c_str());
            DeleteFileW((lowered(stem_) + suffix).c_str());
        }
        DeleteFileW((stem_ + L".CUE").c_str());
    }

    // The suffix is added to the stem with its capitals; an empty one tests a path without an
    // extension.
    bool write(ISessionedDiscImage* image, IStatusDevice* status = nullptr, const std::wstring& suffix = L".cue")
    {
        return WriteCueSheet(wstr((stem_ + suffix).c_str()).get(), image, status);
    }
    // The default path keeps its capitals for the sheet, yet this lower-cased name reaches it,
    // because Win32 file names ignore case.
    std::wstring sheet() const { return lowered(stem_) + L".cue"; }
    std::wstring bin() const { return lowered(stem_) + L".bin"; }
    // The name as the FILE line quotes it, without directories. Narrowing char by char is enough
    // because the stems are ASCII.
    std::string binName() const
    {
        const std::wstring b = bin();
        const std::wstring name = b.substr(b.find_last_of(L'\\') + 1);
        return std::string(name.begin(), name.end());
    }
    // Looks for the temporary names as well, so a write that gave up without cleaning up is
    // noticed.
    bool anyFile() const
    {
        for (const std::wstring& f : {sheet(), bin(), sheet() + L".tmp", bin() + L".tmp"})
            if (exists(f))
                return true;
        return false;
    }

    std::wstring stem_;
};

TEST_F(CueWriter, TheFilesAreNamedByTheLowerCasedPath)
{
    // 150 sectors of pregap and 4 of the track. The first pregap isn't written, hence a BIN of 4
    // sectors and an INDEX 01 at zero.
    Bytes blocks = cat({Bytes(150 * kRaw, 0), Bytes(4 * kRaw, 0)});
    Ref<ISessionedDiscImage> image = imageOf(blocks, 2352, {{1, 150, 0, 4}});
    const std::string expected = "FILE \"" + binName() + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    // A path ending in ".cue" in any case keeps its letters for the sheet.
    ASSERT_TRUE(write(image.get(), nullptr, L".CUE"));
    EXPECT_EQ(text(readAll(stem_ + L".CUE")), expected);
    EXPECT_EQ(readAll(bin()).size(), 4 * kRaw);
    // Both files must go before the second write; otherwise the checks below could be met by what
    // the first one left.
    DeleteFileW((stem_ + L".CUE").c_str());
    DeleteFileW(bin().c_str());
    // Without it the lower-cased path gets both extensions.
    ASSERT_TRUE(write(image.get(), nullptr, L""));
    EXPECT_EQ(text(readAll(sheet())), expected);
    EXPECT_EQ(readAll(bin()).size(), 4 * kRaw);
    EXPECT_FALSE(exists(sheet() + L".tmp") || exists(bin() + L".tmp"));
}

TEST_F(CueWriter, DataSectorsGetHeaderAndCodesThatMatchAnotherToolsBin)
{
    // The sample's sectors were encoded elsewhere: read with blank headers they must come
    // back byte for byte.
    Ref<ISessionedDiscImage> image = parse(testdata(L"isofs-m1.cue"));
    ASSERT_TRUE(image);
    Ref<CopyStatus> status = Ref<CopyStatus>::adopt(new CopyStatus);
    ASSERT_TRUE(write(image.get(), status.get()));
    const Bytes original = readAll(testdata(L"isofs-m1.bin"));
    EXPECT_EQ(readAll(bin()), original);
    EXPECT_EQ(text(readAll(sheet())),
              "FILE \"" + binName() + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    // Progress rises once per percent and ends at 100.
    ASSERT_FALSE(status->progress.empty());
    EXPECT_EQ(status->progress.back(), 100);
    for (std::size_t i = 1; i < status->progress.size(); ++i)
        EXPECT_LT(status->progress[i - 1], status->progress[i]);

    // User data with blank headers (the sample with every header and code cleared).
    Bytes blank = cat({Bytes(150 * kRaw, 0), original});
    // Clears bytes 0 to 15 and 2064 to 2351 and leaves the 2048 bytes of user data. The pregap
    // before sector 150 isn't part of the BIN and needs no change.
    for (std::size_t k = 150; k < blank.size() / kRaw; ++k) {
        std::memset(&blank[k * kRaw], 0, 16);
        std::memset(&blank[k * kRaw + 2064], 0, 288);
    }
    ASSERT_TRUE(write(imageOf(blank, 2352, {{1, 150, 0, 302}}).get()));
    EXPECT_EQ(readAll(bin()), original);
    // Ties headerOf to a header from the sample itself, so the tests that use the helper don't
    // rest on its arithmetic alone.
    EXPECT_EQ(Bytes(original.begin(), original.begin() + 16), headerOf(0, 1)) << "00:02:00 at BIN position 0";
}

// The sectors are completed below the read-ahead while the copy takes them out in steps of a
// percent of the BIN: every sector must get the codes of its own address, whether the BIN ends
// on a step, inside one, or on the read-ahead's 1783 raw blocks.
TEST_F(CueWriter, EverySectorOfALargeBinGetsTheCodesOfItsAddress)
{
    // One block is the smallest BIN, 1783 fills the read-ahead exactly, and 2611 goes 828 blocks
    // beyond it and isn't a multiple of 100.
    for (const std::size_t count : {std::size_t(1), std::size_t(1783), std::size_t(2611)}) {
        // The pregap is filled from a different seed, so a copy that starts at the wrong block
        // shows up in the comparison.
        Bytes blank = cat({pattern(150 * kRaw, 7), pattern(count * kRaw, std::uint32_t(count))});
        for (std::size_t k = 150; k < 150 + count; ++k) {
            std::memset(&blank[k * kRaw], 0, 16);
            std::memset(&blank[k * kRaw + 2064], 0, 288);
        }
        ASSERT_TRUE(write(imageOf(blank, 2352, {{1, 150, 0, std::int32_t(count)}}).get())) << count;
        Bytes want = sectors(blank, 150, count);
        for (std::size_t k = 0; k < count; ++k) {
            // The header must come before the codes, since a mode-1 sector's checksum covers it.
            // The address is k, the position in the BIN, not the block's index k + 150 in the
            // stream.
            WriteSectorHeader(&want[k * kRaw], std::int32_t(k), 1);
            EncodeMode1Sector(&want[k * kRaw]);
        }
        const Bytes out = readAll(bin());
        ASSERT_EQ(out.size(), want.size()) << count;
        for (std::size_t k = 0; k < count; ++k)
            ASSERT_EQ(sectors(out, k, 1), sectors(want, k, 1)) << count << " blocks, sector " << k;
    }
}

TEST_F(CueWriter, TimesCountFromTheFirstTracksStart)
{
    // The sample's first track starts at -75: its times and headers move by 75.
    Ref<ISessionedDiscImage> image = parse(testdata(L"p1.cue"));
    ASSERT_TRUE(image);
    ASSERT_TRUE(write(image.get()));
    EXPECT_EQ(text(readAll(sheet())), "FILE \"" + binName() +
                                          "\" BINARY\n  TRACK 01 AUDIO\n    FLAGS DCP\n    INDEX 01 00:00:00\n"
                                          "  TRACK 02 AUDIO\n    FLAGS DCP\n    INDEX 00 00:01:00\n"
                                          "    INDEX 01 00:02:00\n");
    // The 75 sectors before the first track's INDEX 01 are left out. Sector 150 of the sample thus
    // lands at 75, which is the 00:01:00 of track 2's INDEX 00.
    EXPECT_EQ(readAll(bin()), sectors(readAll(testdata(L"p1.bin")), 75, 227));
}

TEST_F(CueWriter, OnlyDataTracksAreEncodedAndTheSheetReadsBack)
{
    // A mode-1 track of 150 sectors, then an audio track with a pregap of 150 and 100
    // sectors of its own.
    const Bytes data = pattern(400 * kRaw, 11);
    // 400 sectors: 150 of data, 150 of pregap and 100 of audio. The ".in" names keep the source
    // apart from the output, which would otherwise replace the files being read.
    writeAll(stem_ + L".in.bin", data);
    const std::wstring in = stem_ + L".in.cue";
    const std::wstring inBin = stem_ + L".in.bin";
    // 00:02:00 is sector 150 and 00:04:00 is sector 300. As the first track starts at 0, the same
    // lines are expected again in the written sheet.
    const std::string lines = "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 00 00:02:00\n    INDEX 01 00:04:00\n";
    const std::wstring name = inBin.substr(inBin.find_last_of(L'\\') + 1);
    const std::string sheetIn = "FILE \"" + std::string(name.begin(), name.end()) + "\" BINARY\n" + lines;
    writeAll(in, Bytes(sheetIn.begin(), sheetIn.end()));
    Ref<ISessionedDiscImage> image = parse(in);
    ASSERT_TRUE(image);
    ASSERT_TRUE(write(image.get()));
    EXPECT_EQ(text(readAll(sheet())), "FILE \"" + binName() + "\" BINARY\n" + lines);
    const Bytes out = readAll(bin());
    ASSERT_EQ(out.size(), data.size());
    for (std::size_t k = 0; k < 150; ++k) {
        const Bytes sector = sectors(out, k, 1);
        ASSERT_EQ(Bytes(sector.begin(), sector.begin() + 16), headerOf(k, 1)) << k;
        ASSERT_EQ(Bytes(sector.begin() + 16, sector.begin() + 2064), Bytes(data.begin() + std::ptrdiff_t(k * kRaw + 16),
                                                                           data.begin() + std::ptrdiff_t(k * kRaw + 2064)))
            << k;
        std::uint32_t edc = 0;
        // The checksum is stored with its low byte first, which matches the host's order; memcpy
        // avoids reading through a misaligned pointer. It covers bytes 0 to 2063, header included.
        std::memcpy(&edc, &sector[2064], 4);
        ASSERT_EQ(edc, ComputeSectorEdc(sector.data(), 2064)) << k;
    }
    EXPECT_EQ(sectors(out, 150, 250), sectors(data, 150, 250)) << "audio, its pregap included, as it was";

    Ref<ISessionedDiscImage> again = parse(sheet());
    ASSERT_TRUE(again);
    Ref<ISessionData> session = Ref<ISessionData>::adopt(again->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    ASSERT_EQ(d->GetTrackCount(), 2);
    // Starts count from the first track's INDEX 01: 150 sectors of track 1 plus 150 of pregap put
    // track 2 at 300. The pregap belongs to neither track's length.
    EXPECT_EQ((std::vector<std::int32_t>{d->GetTrackLength(0), d->GetTrackStart(1), d->GetPregap(1), d->GetTrackLength(1)}),
              (std::vector<std::int32_t>{150, 300, 150, 100}));
    DeleteFileW(in.c_str());
    DeleteFileW(inBin.c_str());
}

TEST_F(CueWriter, ControlBitsBecomeFlagsThatReadBack)
{
    // The data bit comes with the mode; copy permitted, four channels and pre-emphasis are
    // named, in this order.
    const Bytes blocks = pattern(155 * kRaw, 12);
    // Five tracks of one sector each follow the pregap, hence 155 blocks and times one frame
    // apart. Control 2 is DCP, 1 is PRE and 8 is 4CH, so 0xB = 8 + 2 + 1 names all three.
    Ref<ISessionedDiscImage> image = imageOf(blocks, 2352,
                                             {{1, 150, 0, 1, 4}, {3, 0, 1, 1, 2}, {3, 0, 2, 1, 3},
                                              {3, 0, 3, 1, 8}, {3, 0, 4, 1, 0xB}});
    ASSERT_TRUE(write(image.get()));
    EXPECT_EQ(text(readAll(sheet())), "FILE \"" + binName() +
                                          "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                          "  TRACK 02 AUDIO\n    FLAGS DCP\n    INDEX 01 00:00:01\n"
                                          "  TRACK 03 AUDIO\n    FLAGS DCP PRE\n    INDEX 01 00:00:02\n"
                                          "  TRACK 04 AUDIO\n    FLAGS 4CH\n    INDEX 01 00:00:03\n"
                                          "  TRACK 05 AUDIO\n    FLAGS DCP 4CH PRE\n    INDEX 01 00:00:04\n");
    Ref<ISessionedDiscImage> back = parse(sheet());
    ASSERT_TRUE(back);
    Ref<ISessionData> session = Ref<ISessionData>::adopt(back->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    std::vector<std::int32_t> controls;
    for (std::int32_t i = 0; i < d->GetTrackCount(); ++i)
        controls.push_back(d->GetControl(i));
    // Track 1 has no FLAGS line, and its 4 comes back from the MODE1 in its TRACK line.
    EXPECT_EQ(controls, (std::vector<std::int32_t>{4, 2, 3, 8, 0xB}));
}

TEST_F(CueWriter, ABinNameOutsideTheAnsiCodePageIsWrittenInUtf8WithAMark)
{
    const Bytes blocks = pattern(153 * kRaw, 13);
    Ref<ISessionedDiscImage> image = imageOf(blocks, 2352, {{3, 150, 0, 3}});
    const std::wstring suffix = L"_\u03a9\u65e5";
    // The suffix stays outside lowered: its capital omega must come through the writer's
    // lower-casing unchanged.
    const std::wstring cue = stem_ + suffix + L".cue", binPath = lowered(stem_) + suffix + L".bin";
    ASSERT_TRUE(write(image.get(), nullptr, suffix + L".cue"));
    const std::wstring name = binPath.substr(binPath.find_last_of(L'\\') + 1);
    // The first call has no buffer and returns the number of bytes needed; the second fills the
    // string. Passing the length leaves the terminating zero out of both.
    const int n = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), int(name.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, name.c_str(), int(name.size()), utf8.data(), n, nullptr, nullptr);
    // The mark stands in a literal of its own because a hex escape takes in as many hex digits as
    // follow: the F of FILE would become part of \xBF.
    EXPECT_EQ(text(readAll(cue)), "\xEF\xBB\xBF" "FILE \"" + utf8 + "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    Ref<ISessionedDiscImage> back = parse(cue);
    EXPECT_TRUE(back) << "the sheet reads back and finds its BIN";
    EXPECT_EQ(readAll(binPath), sectors(blocks, 150, 3));
    // Lets go of the image first, so that a BIN it still holds open can't keep the files from
    // being deleted.
    back.reset();
    DeleteFileW(cue.c_str());
    DeleteFileW(binPath.c_str());
}

TEST_F(CueWriter, OtherBlockSizesAreCopiedAsTheyAre)
{
    for (const std::int32_t size : {2048, 2448}) {
        // 150 blocks of pregap and 10 of the track, in the size under test. These sectors must
        // come out unchanged, with no header or codes put in, although the mode is 1.
        const Bytes blocks = pattern(std::size_t(size) * 160, std::uint32_t(size));
        ASSERT_TRUE(write(imageOf(blocks, size, {{1, 150, 0, 10}}).get())) << size;
        EXPECT_EQ(text(readAll(sheet())), "FILE \"" + binName() + "\" BINARY\n  TRACK 01 MODE1/" +
                                              std::to_string(size) + "\n    INDEX 01 00:00:00\n");
        EXPECT_EQ(readAll(bin()), sectors(blocks, 150, 10, std::size_t(size))) << size;
    }
}

TEST_F(CueWriter, Mode2SectorsAreCompletedByTheirSubmodesForm)
{
    // Block 0 is the one-sector pregap, so blocks 1 and 2 become BIN sectors 0 and 1. Bytes from
    // 24 on get a pattern that also fills the places of the codes, so stale values there would
    // fail the checksum tests.
    Bytes blocks(3 * kRaw, 0);
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t i = 16; i < kRaw; ++i)
            blocks[k * kRaw + i] = std::uint8_t(i * 7 + k);
    // Bytes 16 to 23 are the subheader, four bytes stored twice. With the submode at 0 a sector is
    // form 1.
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t i : {16, 17, 18, 19, 20, 21, 22, 23})
            blocks[k * kRaw + i] = 0;
    // The submode is the third byte of each copy, at 18 and 22, and 0x20 is its form 2 bit. Both
    // copies are set so that they agree.
    blocks[2 * kRaw + 18] = blocks[2 * kRaw + 22] = 0x20;  // the track's second sector: form 2
    ASSERT_TRUE(write(imageOf(blocks, 2352, {{2, 1, 0, 2}}).get()));
    const Bytes out = readAll(bin());
    ASSERT_EQ(out.size(), 2 * kRaw);
    auto edcAt = [&](std::size_t k, std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, &out[k * kRaw + at], 4);
        return v;
    };
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), headerOf(0, 2));
    // In form 1 the checksum covers the subheader and 2048 data bytes, 16 to 2071, and leaves the
    // header out.
    EXPECT_EQ(edcAt(0, 2072), ComputeSectorEdc(&out[16], 2072 - 16)) << "form 1";
    EXPECT_EQ(Bytes(out.begin() + kRaw, out.begin() + kRaw + 16), headerOf(1, 2));
    // Form 2 has no parity, so its data runs on to 2348 and the checksum takes the last four
    // bytes: 2348 - 16 = 2332 bytes are covered.
    EXPECT_EQ(edcAt(1, 2348), ComputeSectorEdc(&out[kRaw + 16], 2348 - 16)) << "form 2";
    EXPECT_EQ(Bytes(out.begin() + kRaw + 16, out.begin() + kRaw + 2348),
              Bytes(blocks.begin() + 2 * kRaw + 16, blocks.begin() + 2 * kRaw + 2348))
        << "form 2 keeps its data";
}

TEST_F(CueWriter, ImagesThatAreNotOneSessionWithTracksCreateNothing)
{
    const Bytes blocks(160 * kRaw, 0);
    // With no sessions the track list is never looked at; with an empty list there is one session
    // whose descriptor has no track.
    const struct {
        const char* what;
        Ref<ISessionedDiscImage> image;
    } cases[] = {
        {"two sessions", imageOf(blocks, 2352, {{1, 150, 0, 10}}, 2)},
        {"no session", imageOf(blocks, 2352, {}, 0)},
        {"no track", imageOf(blocks, 2352, {})},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(write(c.image.get())) << c.what;
        EXPECT_FALSE(anyFile()) << c.what;
    }
}

TEST_F(CueWriter, ASessionThatDeliversLessThanItsSizeCreatesNothing)
{
    // The track needs 150 + 100 = 250 sectors. 250 is the case that must succeed, 200 runs dry
    // halfway through the track, and 100 ends inside the pregap, before the track's first sector.
    for (const std::uint64_t delivered : {std::uint64_t(250), std::uint64_t(200), std::uint64_t(100)}) {
        Ref<ShortStream> bytes = Ref<ShortStream>::adopt(new ShortStream(250 * kRaw, delivered * kRaw));
        Ref<IBlockReadStream> blocks =
            Ref<IBlockReadStream>::adopt(ProjectManager()->CreateNormal2BlockStream(bytes.get(), kRaw, nullptr));
        const bool whole = delivered == 250;
        // The empty block list isn't read here, as the stream given supplies the data.
        EXPECT_EQ(write(imageOf({}, 2352, {{3, 150, 0, 100}}, 1, blocks.get()).get()), whole) << delivered;
        EXPECT_EQ(exists(bin()) && exists(sheet()), whole) << delivered;
        if (whole) {
            EXPECT_EQ(readAll(bin()).size(), 100 * kRaw);
        }
        // Clears the round's output for the next one; the check that follows then catches
        // temporary files left behind.
        DeleteFileW(bin().c_str());
        DeleteFileW(sheet().c_str());
        EXPECT_FALSE(anyFile()) << delivered;
    }
}

TEST_F(CueWriter, AnAbortLeavesNoNewFileAndOldOnesUnchanged)
{
    // 150 + 1850 sectors; the track is longer than the 1783 blocks of the read-ahead, so one
    // filling can't hold it.
    const Bytes blocks = pattern(2000 * kRaw, 4);
    Ref<ISessionedDiscImage> image = imageOf(blocks, 2352, {{3, 150, 0, 1850}});
    for (int abortAt : {1, 5}) {
        Ref<CopyStatus> status = Ref<CopyStatus>::adopt(new CopyStatus(abortAt));
        EXPECT_FALSE(write(image.get(), status.get())) << abortAt;
        // Exact equality means that nobody, neither the copy nor the read-ahead's thread, asks
        // again after the first yes.
        EXPECT_EQ(status->polls, abortAt);
        EXPECT_FALSE(anyFile()) << abortAt;
        EXPECT_TRUE(status->progress.empty() || status->progress.back() < 100);
    }
    // Neither length is a multiple of 2352 and the contents differ, so a file that was touched
    // can't pass for the old one.
    const Bytes oldSheet = pattern(99, 1), oldBin = pattern(777, 2);
    writeAll(sheet(), oldSheet);
    writeAll(bin(), oldBin);
    Ref<CopyStatus> status = Ref<CopyStatus>::adopt(new CopyStatus(3));
    EXPECT_FALSE(write(image.get(), status.get()));
    EXPECT_EQ(readAll(sheet()), oldSheet);
    EXPECT_EQ(readAll(bin()), oldBin);
    EXPECT_FALSE(exists(sheet() + L".tmp") || exists(bin() + L".tmp"));
    // A complete write replaces both.
    ASSERT_TRUE(write(image.get()));
    // The old BIN's 777 bytes are gone entirely: the comparison covers the length as well as the
    // contents.
    EXPECT_EQ(readAll(bin()), sectors(blocks, 150, 1850));
}

} // namespace
