// CUE sheets read into one session of raw sectors: the published sample sheets, damaged
// ones, and small sheets made here over files of known bytes.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "audio/AudioExports.h"
#include "core/IManager.h"
#include "core/IString.h"
#include "core/Ref.h"
#include "core/Win32.h"
#include "format/CueSheetFile.h"
#include "image/IDiscImageVerifier.h"
#include "image/ISessionData.h"
#include "image/ISessionDescriptor.h"
#include "image/ISessionedDiscImage.h"
#include "project/ProjectManager.h"
#include "stream/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orbx;
using namespace imagefiletest;
using formattest::wstr;

namespace {

constexpr std::size_t kRaw = 2352;

// number, mode, control, sector format, start, pregap, length
using TrackRow = std::vector<std::int32_t>;

std::wstring testdata(const wchar_t* name)
{
    const char* dir = ORBX_TESTDATA_DIR "/libcdio/";
    std::wstring path = L"Z:" + std::wstring(dir, dir + std::strlen(dir)) + name;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

Ref<ISessionedDiscImage> parse(const std::wstring& path)
{
    return Ref<ISessionedDiscImage>::adopt(ParseCueSheet(wstr(path.c_str()).get(), nullptr));
}

std::vector<TrackRow> tracksOf(ISessionedDiscImage* image)
{
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    std::vector<TrackRow> rows;
    for (std::int32_t i = 0; i < d->GetTrackCount(); ++i)
        rows.push_back({d->GetTrackNumber(i), d->GetTrackMode(i), d->GetControl(i), d->GetSectorFormat(i),
                        d->GetTrackStart(i), d->GetPregap(i), d->GetTrackLength(i)});
    return rows;
}

Bytes sessionBytes(ISessionedDiscImage* image)
{
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(session->GetStream());
    EXPECT_EQ(stream->GetBlockSize(), kRaw);
    Bytes out(std::size_t(stream->GetBlockCount() * kRaw));
    stream->Rewind();
    out.resize(std::size_t(stream->Read(out.data(), stream->GetBlockCount())));
    return out;
}

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

TEST(CueSheetSamples, LoadAsTheirTracksWithThePregapWhereTheFileLacksIt)
{
    const struct {
        const wchar_t* sheet;
        const wchar_t* bin;
        std::vector<TrackRow> tracks;
        std::size_t zeroSectors;
    } cases[] = {
        {L"cdda.cue", L"cdda.bin", {{1, 3, 0, -3, 0, 150, 302}}, 150},
        {L"cdda_4_5.cue", L"cdda_4_5.bin", {{4, 3, 0, -3, 0, 150, 150}, {5, 3, 0, -3, 150, 0, 152}}, 150},
        {L"isofs-m1.cue", L"isofs-m1.bin", {{1, 1, 4, 8, 0, 150, 302}}, 150},
        // BOING.BIN is missing: the sheet's own name with ".bin" is read, pregap and all.
        {L"p1.cue", L"p1.bin", {{1, 3, 0, -3, -75, 75, 75}, {2, 3, 0, -3, 75, 75, 77}}, 0},
        // Malformed CATALOG lines are ignored like any other line.
        {L"bad-cat1.cue", L"cdda.bin", {{1, 3, 0, -3, 0, 150, 302}}, 150},
        {L"bad-cat2.cue", L"cdda.bin", {{1, 3, 0, -3, 0, 150, 302}}, 150},
        {L"bad-cat3.cue", L"cdda.bin", {{1, 3, 0, -3, 0, 150, 302}}, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet, c.sheet + std::wcslen(c.sheet)));
        Ref<ISessionedDiscImage> image = parse(testdata(c.sheet));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetSessionCount(), 1);
        // Images with a mode-1 track get a verifier.
        EXPECT_EQ(bool(Ref<IDiscImageVerifier>::adopt(image->GetVerifier(0))), c.tracks[0][1] == 1);
        EXPECT_EQ(tracksOf(image.get()), c.tracks);
        EXPECT_EQ(sessionBytes(image.get()), cat({Bytes(c.zeroSectors * kRaw, 0), readAll(testdata(c.bin))}));
        EXPECT_TRUE(ProbeCueSheet(wstr(testdata(c.sheet).c_str()).get()));
    }
}

TEST(CueSheetSamples, DamagedSheetsGiveNoImage)
{
    // A mode that does not exist; frames of 100 (not 10, the pattern's first two digits);
    // 90 seconds, which would make a negative length; times that do not parse, which leave
    // a track the files do not match.
    for (const wchar_t* sheet : {L"bad-mode1.cue", L"bad-msf-1.cue", L"bad-msf-2.cue", L"bad-msf-3.cue"})
        EXPECT_FALSE(parse(testdata(sheet))) << std::string(sheet, sheet + std::wcslen(sheet));
}

// Sheets written into the test folder beside the files they name.
class CueSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        stem_ = pathOf(L"cue_" + std::wstring(name, name + std::strlen(name)));
    }
    void TearDown() override
    {
        for (const std::wstring& f : made_)
            DeleteFileW(f.c_str());
    }

    std::wstring file(const wchar_t* suffix, const Bytes& bytes)
    {
        const std::wstring path = stem_ + suffix;
        writeAll(path, bytes);
        made_.push_back(path);
        return path;
    }
    // The narrow name of a file made by file(), as a sheet names it.
    std::string nameOf(const wchar_t* suffix) const
    {
        const std::wstring path = stem_ + suffix;
        const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
        return std::string(name.begin(), name.end());
    }
    std::wstring sheet(const std::string& text) { return file(L".cue", textBytes(text)); }

    std::wstring stem_;
    std::vector<std::wstring> made_;
};

TEST_F(CueSheet, TrackTypesAndSectorSizes)
{
    const Bytes raw = pattern(20 * kRaw, 3);
    file(L".bin", raw);
    const std::string fileLine = "FILE \"" + nameOf(L".bin") + "\" BINARY\n";
    const struct {
        const char* track;
        bool valid;
        std::int32_t mode, format;
    } cases[] = {
        {"TRACK 01 MODE1/2352", true, 1, 8},
        {"TRACK 01 MODE2/2352", true, 2, 9},
        {"TRACK 01 MODE2/2336", true, 2, 9},
        {"track 01 audio", true, 3, -3},
        {"TRACK 01 MODE2\\2352", true, 2, 9},
        {"TRACK 01 mode1/2352", false, 0, 0},     // MODE is matched in upper case only
        {"TRACK 01 MODE1/2336", false, 0, 0},
        {"TRACK 01 MODE1/2448", false, 0, 0},
        {"TRACK 01 MODE3/2352", false, 0, 0},
        {"TRACK 01 CDG", false, 0, 0},
    };
    for (const auto& c : cases) {
        sheet(fileLine + c.track + "\n  INDEX 01 00:00:00\n");
        Ref<ISessionedDiscImage> image = parse(stem_ + L".cue");
        ASSERT_EQ(bool(image), c.valid) << c.track;
        if (!image)
            continue;
        const std::vector<TrackRow> tracks = tracksOf(image.get());
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0][1], c.mode) << c.track;
        EXPECT_EQ(tracks[0][3], c.format) << c.track;
        const std::int32_t sectorSize = std::string(c.track).find("2336") != std::string::npos ? 2336 : 2352;
        EXPECT_EQ(tracks[0][6], std::int32_t(raw.size() / sectorSize)) << c.track;
    }
}

TEST_F(CueSheet, UserDataSectorsBecomeRawSectorsWithTheirDataInPlace)
{
    // 2048-byte sectors of each mode, then a raw track in the same file: each section is
    // cut with its own TRACK line's size.
    const Bytes user = pattern(10 * 2048, 7);
    const Bytes raw = pattern(5 * kRaw, 8);
    file(L".bin", cat({user, raw}));
    for (const auto& [mode, format, offset] : {std::tuple{"MODE1", 8, 16}, std::tuple{"MODE2", 10, 24}}) {
        sheet("FILE \"" + nameOf(L".bin") + "\" BINARY\n  TRACK 01 " + mode +
              "/2048\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:10\n");
        Ref<ISessionedDiscImage> image = parse(stem_ + L".cue");
        ASSERT_TRUE(image) << mode;
        EXPECT_EQ(tracksOf(image.get()),
                  (std::vector<TrackRow>{{1, mode[4] - '0', 4, format, 0, 150, 10}, {2, 1, 4, 8, 10, 0, 5}}));
        const Bytes session = sessionBytes(image.get());
        ASSERT_EQ(session.size(), (150 + 10 + 5) * kRaw);
        for (std::size_t k = 0; k < 10; ++k) {
            const auto sector = session.begin() + std::ptrdiff_t((150 + k) * kRaw);
            ASSERT_EQ(Bytes(sector + offset, sector + offset + 2048),
                      Bytes(user.begin() + std::ptrdiff_t(k * 2048), user.begin() + std::ptrdiff_t(k * 2048 + 2048)))
                << mode << " sector " << k;
            ASSERT_EQ(Bytes(sector, sector + offset), Bytes(std::size_t(offset), 0)) << mode << " sector " << k;
        }
        EXPECT_EQ(Bytes(session.end() - std::ptrdiff_t(raw.size()), session.end()), raw) << mode;
    }
}

TEST_F(CueSheet, TimesMakeOneLayoutAcrossFiles)
{
    file(L".a.bin", pattern(100 * kRaw, 1));
    file(L".b.bin", pattern(40 * kRaw, 2));
    const std::string a = "FILE \"" + nameOf(L".a.bin") + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    const std::string b = "FILE \"" + nameOf(L".b.bin") + "\" BINARY\n  TRACK 02 AUDIO\n";
    // Both at 00:00:00: the second track overlaps the first.
    sheet(a + b + "    INDEX 01 00:00:00\n");
    EXPECT_FALSE(parse(stem_ + L".cue"));
    // At the first file's length in frames (100 = 00:01:25) the tracks follow each other.
    sheet(a + b + "    INDEX 01 00:01:25\n");
    Ref<ISessionedDiscImage> image = parse(stem_ + L".cue");
    ASSERT_TRUE(image);
    EXPECT_EQ(tracksOf(image.get()), (std::vector<TrackRow>{{1, 1, 4, 8, 0, 150, 100}, {2, 3, 0, -3, 100, 0, 40}}));
    // An INDEX 00 on a later track ends the track before it there.
    sheet(a + "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:01:05\n");
    image = parse(stem_ + L".cue");
    ASSERT_TRUE(image);
    EXPECT_EQ(tracksOf(image.get()), (std::vector<TrackRow>{{1, 1, 4, 8, 0, 150, 75}, {2, 3, 0, -3, 80, 5, 20}}));
}

TEST_F(CueSheet, LinesThatBreakTheSheet)
{
    file(L".bin", pattern(30 * kRaw, 4));
    const std::string fileLine = "FILE \"" + nameOf(L".bin") + "\" BINARY\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a track before any file", "TRACK 01 AUDIO\n  INDEX 01 00:00:00\n" + fileLine},
        {"an index before any track", fileLine + "INDEX 01 00:00:00\nTRACK 01 AUDIO\n"},
        {"an unknown file type", "FILE \"" + nameOf(L".bin") + "\" MOTOROLA\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"},
        {"a second file that does not open",
         fileLine + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE \"missing.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:30\n"},
        {"a track beyond its file", fileLine + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:00:40\n"},
        {"60 seconds", fileLine + "TRACK 01 AUDIO\nINDEX 01 00:60:00\n"},
        {"75 frames", fileLine + "TRACK 01 AUDIO\nINDEX 01 00:00:75\n"},
        {"an INDEX 00 after the INDEX 01 time", fileLine + "TRACK 01 AUDIO\nINDEX 00 00:00:20\nINDEX 01 00:00:10\n"},
        {"a track without an index", fileLine + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"},
    };
    for (const auto& c : cases) {
        sheet(c.text);
        EXPECT_FALSE(parse(stem_ + L".cue")) << c.what;
    }
}

TEST_F(CueSheet, NamesNumbersAndIgnoredLines)
{
    const Bytes raw = pattern(30 * kRaw, 5);
    file(L".bin", raw);
    const std::string name = nameOf(L".bin");
    // An unquoted name takes the rest of the line; the first FILE line that does not open
    // falls back to the sheet's own name with ".bin".
    sheet("FILE " + name + " BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    Ref<ISessionedDiscImage> image = parse(stem_ + L".cue");
    ASSERT_TRUE(image);
    EXPECT_EQ(sessionBytes(image.get()), cat({Bytes(150 * kRaw, 0), raw}));

    // A name with a drive letter is opened as it stands; TRACK 00 is numbered by its place;
    // INDEX 02, PREGAP, POSTGAP, FLAGS and REM lines change nothing.
    const std::wstring bin = stem_ + L".bin";
    sheet("REM FILE \"elsewhere.bin\" BINARY\nFILE \"" + std::string(bin.begin(), bin.end()) +
          "\" BINARY\n  TRACK 01 AUDIO\n  FLAGS DCP\n  PREGAP 00:02:00\n    INDEX 01 00:00:00\n    INDEX 02 00:00:05\n"
          "  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n  POSTGAP 00:01:00\n  TRACK 00 AUDIO\n    INDEX 01 00:00:20\n");
    image = parse(stem_ + L".cue");
    ASSERT_TRUE(image);
    EXPECT_EQ(tracksOf(image.get()), (std::vector<TrackRow>{{1, 3, 0, -3, 0, 150, 10},
                                                            {2, 3, 0, -3, 10, 0, 10},
                                                            {3, 3, 0, -3, 20, 0, 10}}));
    EXPECT_EQ(sessionBytes(image.get()), cat({Bytes(150 * kRaw, 0), raw}));

    // An INDEX 00 on the first track: its pregap comes from the file, no zeros are added.
    sheet("FILE \"" + name + "\" BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:00:12\n");
    image = parse(stem_ + L".cue");
    ASSERT_TRUE(image);
    EXPECT_EQ(tracksOf(image.get()), (std::vector<TrackRow>{{1, 3, 0, -3, -138, 12, 18}}));
    EXPECT_EQ(sessionBytes(image.get()), raw);
}

// A WAV file of 16-bit stereo 44,100 Hz samples.
Bytes wavOf(const Bytes& samples)
{
    auto le = [](std::uint32_t v, int n) {
        Bytes b;
        for (int i = 0; i < n; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
        return b;
    };
    const auto size = std::uint32_t(samples.size());
    return cat({textBytes("RIFF"), le(36 + size, 4), textBytes("WAVEfmt "), le(16, 4), le(1, 2), le(2, 2),
                le(44100, 4), le(176400, 4), le(4, 2), le(16, 2), textBytes("data"), le(size, 4), samples});
}

TEST_F(CueSheet, AudioFilesAreDecodedThroughTheAudioPlugins)
{
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    const std::string folder = std::string(program).substr(0, std::string(program).find_last_of('\\') + 1);
    // The WAV decoder of the plug-in folder, as a host loads it.
    ORBX_Audio_SetManager(ProjectManager());
    ASSERT_TRUE(ORBX_Audio_LoadPlugin(Ref<IString>::adopt(ProjectManager()->CreateString((folder + "orbxWAV.dll").c_str(), -1)).get()));
    ORBX_Audio_RegisterIntegratedPlugins();

    const Bytes samples = pattern(20 * kRaw, 9);
    file(L".wav", wavOf(samples));
    const Bytes raw = pattern(10 * kRaw, 10);
    file(L".bin", raw);
    // A sheet of a BIN track and a WAVE track, their times on one line.
    sheet("FILE \"" + nameOf(L".bin") + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n" + "FILE \"" +
          nameOf(L".wav") + "\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:10\n");
    Ref<ISessionedDiscImage> image = parse(stem_ + L".cue");
    ASSERT_TRUE(image);
    EXPECT_EQ(tracksOf(image.get()), (std::vector<TrackRow>{{1, 1, 4, 8, 0, 150, 10}, {2, 3, 0, -3, 10, 0, 20}}));
    EXPECT_EQ(sessionBytes(image.get()), cat({Bytes(150 * kRaw, 0), raw, samples}));
    // An audio type that no plug-in decodes, and no fallback to the sheet's BIN for it.
    file(L".mp3", Bytes(1000, 0x11));
    sheet("FILE \"" + nameOf(L".mp3") + "\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_FALSE(parse(stem_ + L".cue"));
    sheet("FILE \"missing.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_FALSE(parse(stem_ + L".cue"));
}

TEST_F(CueSheet, ByteOrderMarksAreSkippedAndTheSizeIsLimited)
{
    const Bytes raw = pattern(4 * kRaw, 6);
    file(L".bin", raw);
    const std::string body = "FILE \"" + nameOf(L".bin") + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    for (const Bytes& mark : {Bytes{}, Bytes{0xEF, 0xBB, 0xBF}, Bytes{0xFF, 0xFE}, Bytes{0xFE, 0xFF},
                              Bytes{0x00, 0x00, 0xFE, 0xFF}}) {
        file(L".cue", cat({mark, textBytes(body)}));
        EXPECT_TRUE(parse(stem_ + L".cue")) << mark.size() << "-byte mark";
    }
    // Up to 16,384 bytes; one more and the file is neither recognised nor read.
    for (const std::size_t size : {std::size_t(16384), std::size_t(16385)}) {
        std::string text = body;
        text += "REM " + std::string(size - text.size() - 5, 'x') + "\n";
        ASSERT_EQ(text.size(), size);
        const std::wstring path = sheet(text);
        EXPECT_EQ(bool(parse(path)), size == 16384) << size;
        EXPECT_EQ(ProbeCueSheet(wstr(path.c_str()).get()), size == 16384) << size;
    }
}

TEST_F(CueSheet, TheProbeLooksOnlyForAFileLine)
{
    const struct {
        const char* text;
        bool sheet;
    } cases[] = {
        {"REM nothing\n  file \"x.bin\" binary\n", true},
        {"Filename: x\n", true},  // the probe needs no blank after FILE; the reader does
        {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", false},
        {"REM FILE x\n", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProbeCueSheet(wstr(sheet(c.text).c_str()).get()), c.sheet) << c.text;
    EXPECT_FALSE(parse(sheet("Filename: x\n")));
    EXPECT_FALSE(ProbeCueSheet(wstr((stem_ + L".missing.cue").c_str()).get()));
}

} // namespace
