// CUE sheets read into one session of raw sectors: the published sample sheets, damaged
// ones, and small sheets made here over files of known bytes.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "orbx/AudioExports.h"
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "format/CueSheetFile.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <string>
#include <vector>

using namespace orbx;
using namespace imagefiletest;
using formattest::wstr;

namespace {

// Checks ParseCueSheet from both ends: the image it builds and what it tells the caller. load()
// clears the last error, parses with a fresh Told as status device and gathers image, messages and
// last error in one Load, which refusalOf, noticesOf and expectNoError then judge. Good images are
// compared as rows from tracksOf and as the whole session stream from sessionBytes. The CueSheet
// fixture writes sheets and BINs that share a stem taken from the test's name and deletes them
// afterwards, so the sheet's own BIN is the file with the suffix .bin.
constexpr std::size_t kRaw = 2352;

// number, mode, control, sector format, start, pregap, length
using TrackRow = std::vector<std::int32_t>;

// The folder is a Unix path; Wine shows it under Z: once the slashes are turned round.
std::wstring testdata(const wchar_t* name)
{
    const char* dir = ORBX_TESTDATA_DIR "/libcdio/";
    std::wstring path = L"Z:" + std::wstring(dir, dir + std::strlen(dir)) + name;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

// For tests that need no messages: without a status device a refusal is seen here as a null image.
Ref<ISessionedDiscImage> parse(const std::wstring& path)
{
    return Ref<ISessionedDiscImage>::adopt(ParseCueSheet(wstr(path.c_str()).get(), nullptr));
}

// Reads session 0, the one session the reader makes. Tests pick columns by position: [1] is the
// mode, [3] the sector format and [6] the length, so a change of order here has to be carried
// through to them and to the tables. The image must not be null.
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

// The whole stream from its first block, pregap included, which is why expected bytes usually
// begin with 150 zero sectors.
Bytes sessionBytes(ISessionedDiscImage* image)
{
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(session->GetStream());
    EXPECT_EQ(stream->GetBlockSize(), kRaw);
    Bytes out(std::size_t(stream->GetBlockCount() * kRaw));
    stream->Rewind();
    // Read is asked for blocks and answers in bytes. Cutting the buffer to that answer makes a
    // short read show as a difference in size instead of as trailing zeros.
    out.resize(std::size_t(stream->Read(out.data(), stream->GetBlockCount())));
    return out;
}

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// What the reader told the status device: refusals with their line and reason, -19 with the
// file it names, and plain messages.
class Told final : public CInterface_Impl<IStatusDevice, iid::StatusDevice> {
public:
    struct Seen {
        std::int32_t id = 0;
        std::int32_t line = -1;
        std::string text;  // TEXT, MESSAGE or FILENAME, as UTF-8
    };
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    // Nothing is filtered, so that no message is held back from the tests.
    bool IsFiltered(std::int32_t) override { return false; }
    // Copies what it needs out of the properties during the call and keeps no reference to them.
    // Should a message carry several of the three names, the last one in the list wins.
    void Message(std::int32_t, std::int32_t, std::int32_t id, IProperties* props) override
    {
        Seen m;
        m.id = id;
        if (props) {
            props->GetIntA("LINE", &m.line);
            for (const char* name : {"TEXT", "MESSAGE", "FILENAME"}) {
                IInterface* s = nullptr;
                // GetInterfaceA hands over a reference, so it is released here, after utf8Of has
                // copied the text.
                if (props->GetInterfaceA(name, &s) && s) {
                    m.text = utf8Of(static_cast<IString*>(s));
                    s->Release();
                }
            }
        }
        seen.push_back(m);
    }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    // Never asks for an abort, so a load ends by its own success or refusal.
    bool IsAborted(std::int32_t) override { return false; }
    IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    // Null and empty strings both give an empty result, and that early return also keeps n - 1
    // below from starting at zero.
    static std::string utf8Of(IString* s)
    {
        const wchar_t* w = s ? s->GetW() : nullptr;
        if (!w || !*w)
            return {};
        // A length of -1 makes the count include the terminating null: "é" gives n = 3, and the
        // resize below leaves its 2 bytes.
        const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
        std::string out(std::size_t(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
        out.resize(std::size_t(n - 1));
        return out;
    }
    // Returns copies in the order the messages came, so [0] is the first one told.
    std::vector<Seen> of(std::int32_t id) const
    {
        std::vector<Seen> found;
        for (const Seen& m : seen)
            if (m.id == id)
                found.push_back(m);
        return found;
    }

    std::vector<Seen> seen;
};

// The id of a refusal, both as a message and as the last error. FormatMessage turns it into "The
// CUE sheet is refused: ..." from the LINE and TEXT properties.
constexpr std::int32_t kRefused = -122;
// The id of a plain message about something that was worked around or ignored. It is positive,
// which expectNoError relies on.
constexpr std::int32_t kNotice = 59;

// A load with a fresh status device and no last error before it.
struct Load {
    Ref<ISessionedDiscImage> image;
    // Each Load makes its own device, so messages of an earlier load cannot be counted again.
    Ref<Told> told = Ref<Told>::adopt(new Told);
    std::int32_t lastError = 0;
    // -1 if the last error has no properties or no LINE among them.
    std::int32_t lastErrorLine = -1;
};

// The order matters: the last error outlives a call, so it is cleared before the parse, and it is
// read straight after, before another library call could replace it.
Load load(const std::wstring& path)
{
    Load l;
    ORBX_SetLastError(0, nullptr);
    l.image = Ref<ISessionedDiscImage>::adopt(ParseCueSheet(wstr(path.c_str()).get(), l.told.get()));
    l.lastError = ORBX_GetLastError();
    // A load without an error may leave no properties at all, so a null result is accepted and the
    // line stays at -1.
    if (Ref<IProperties> p = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties()))
        p->GetIntA("LINE", &l.lastErrorLine);
    return l;
}

// The one refusal of a load, as "line N: reason"; checks that it is also the last error.
std::string refusalOf(const Load& l)
{
    // The checks are EXPECTs because the function has to return a string: a load that wrongly
    // succeeds is reported here and again by the caller's comparison.
    const std::vector<Told::Seen> refusals = l.told->of(kRefused);
    EXPECT_FALSE(l.image);
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_EQ(l.lastError, kRefused);
    if (refusals.empty())
        return "no refusal";
    // The status device and the last error must name the same line; this comes after the test for
    // an empty list because it reads the first refusal.
    EXPECT_EQ(l.lastErrorLine, refusals[0].line);
    return "line " + std::to_string(refusals[0].line) + ": " + refusals[0].text;
}

// Every notice is followed by a line feed, so a load with one notice compares equal to its text
// plus "\n", and a load with none to an empty string.
std::string noticesOf(const Load& l)
{
    std::string all;
    for (const Told::Seen& m : l.told->of(kNotice))
        all += m.text + "\n";
    return all;
}

// A good load leaves no error behind, on the status device or as the last error.
void expectNoError(const Load& l)
{
    // Errors have negative ids, such as -19 and -122, and plain messages positive ones, so a
    // notice passes and an error fails with its text shown.
    for (const Told::Seen& m : l.told->seen)
        EXPECT_GT(m.id, 0) << m.text;
    EXPECT_EQ(l.lastError, 0);
}

TEST(CueSheetSamples, LoadAsTheirTracksWithThePregapWhereTheFileLacksIt)
{
    // The reader places block 0 150 sectors after the start of the session, so the first track
    // starts at its pregap minus 150. For p1 that is 75 - 150 = -75. Its track 1 then ends at 0,
    // and 75 sectors of pregap put track 2 at 75. Altogether 75 + 75 + 75 + 77 = 302 sectors, all
    // from the BIN, so no zeros are expected.
    const struct {
        const wchar_t* sheet;
        const wchar_t* bin;
        std::vector<TrackRow> tracks;
        std::size_t zeroSectors;
        const char* notice;  // a part of the one plain message, or null for none
    } cases[] = {
        {L"cdda.cue", L"cdda.bin", {{1, 3, 2, -3, 0, 150, 302}}, 150, nullptr},
        {L"cdda_4_5.cue", L"cdda_4_5.bin", {{4, 3, 2, -3, 0, 150, 150}, {5, 3, 2, -3, 150, 0, 152}}, 150, nullptr},
        {L"isofs-m1.cue", L"isofs-m1.bin", {{1, 1, 4, 8, 0, 150, 302}}, 150, nullptr},
        // BOING.BIN is missing: the sheet's own name with ".bin" is read, pregap and all.
        {L"p1.cue", L"p1.bin", {{1, 3, 2, -3, -75, 75, 75}, {2, 3, 2, -3, 75, 75, 77}}, 0,
         "line 4: the file \"BOING.BIN\" is not there; "},
        // Malformed CATALOG lines are pointed out and otherwise ignored.
        {L"bad-cat1.cue", L"cdda.bin", {{1, 3, 0, -3, 0, 150, 302}}, 150, "line 4: CATALOG  is malformed"},
        {L"bad-cat2.cue", L"cdda.bin", {{1, 3, 0, -3, 0, 150, 302}}, 150, "line 4: CATALOG \"167890123\" is malformed"},
        {L"bad-cat3.cue", L"cdda.bin", {{1, 3, 0, -3, 0, 150, 302}}, 150, "line 4: CATALOG 123456789b123 is malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet, c.sheet + std::wcslen(c.sheet)));
        const Load l = load(testdata(c.sheet));
        ASSERT_TRUE(l.image);
        expectNoError(l);
        EXPECT_EQ(l.image->GetSessionCount(), 1);
        // Images with a mode-1 track get a verifier.
        EXPECT_EQ(bool(Ref<IDiscImageVerifier>::adopt(l.image->GetVerifier(0))), c.tracks[0][1] == 1);
        // Rows are compared whole, so a wrong control or pregap fails as well as a wrong length.
        EXPECT_EQ(tracksOf(l.image.get()), c.tracks);
        // The BIN must come through complete and unchanged after the zeros, whatever the number of
        // tracks.
        EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(c.zeroSectors * kRaw, 0), readAll(testdata(c.bin))}));
        // The probe must recognise each sheet that the parser takes.
        EXPECT_TRUE(ProbeCueSheet(wstr(testdata(c.sheet).c_str()).get()));
        const std::vector<Told::Seen> notices = l.told->of(kNotice);
        // An ASSERT, because the first notice is indexed below.
        ASSERT_EQ(notices.size(), c.notice ? 1u : 0u) << noticesOf(l);
        if (c.notice) {
            // A result of 0 means that the notice begins with the expected part; what follows it
            // is left open.
            EXPECT_EQ(notices[0].text.find(c.notice), 0u) << notices[0].text;
        }
    }
}

TEST(CueSheetSamples, DamagedSheetsAreRefusedWithTheirLineAndReason)
{
    // A time has seconds up to 59 and frames up to 74, since a second is 75 sectors. The refusal
    // repeats the word from the sheet as it was written.
    const struct {
        const wchar_t* sheet;
        const char* refusal;
    } cases[] = {
        {L"bad-mode1.cue", "line 6: MODE3_FORM1 is not a mode and sector size the reader takes"},
        {L"bad-msf-1.cue", "line 7: 00:00:100 is not a time mm:ss:ff"},
        {L"bad-msf-2.cue", "line 7: 00:90:00 is not a time mm:ss:ff"},
        {L"bad-msf-3.cue", "line 7: xx:yy:0 is not a time mm:ss:ff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf(load(testdata(c.sheet))), c.refusal);
}

// Sheets written into the test folder beside the files they name.
class CueSheet : public ::testing::Test {
protected:
    // Building the stem from the test's name keeps the files of different tests apart, also when
    // they run at the same time.
    void SetUp() override
    {
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        stem_ = pathOf(L"cue_" + std::wstring(name, name + std::strlen(name)));
    }
    void TearDown() override
    {
        // The results are ignored: a path can be listed several times, and a test may already have
        // deleted the file itself.
        for (const std::wstring& f : made_)
            DeleteFileW(f.c_str());
    }

    // Calling it again with the same suffix puts new bytes in place of the old ones, as the tests
    // do for the sheet of each case. The path is recorded for TearDown.
    std::wstring file(const std::wstring& suffix, const Bytes& bytes)
    {
        const std::wstring path = stem_ + suffix;
        writeAll(path, bytes);
        made_.push_back(path);
        return path;
    }
    // The name of a file made by file(), in UTF-8, as a sheet names it.
    std::string nameOf(const std::wstring& suffix) const
    {
        const std::wstring path = stem_ + suffix;
        // Just the last component is kept, so a sheet that uses it names a file beside itself.
        const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
        // The length is passed explicitly, so n has no terminating null in it and nothing needs
        // cutting off, unlike in Told::utf8Of.
        const int n = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), int(name.size()), nullptr, 0, nullptr, nullptr);
        std::string out(std::size_t(n), '\0');
        WideCharToMultiByte(CP_UTF8, 0, name.c_str(), int(name.size()), out.data(), n, nullptr, nullptr);
        return out;
    }
    // Each sheet of a test goes to the same path, so a case has to load its sheet before the next
    // one is written.
    std::wstring sheet(const std::string& text) { return file(L".cue", textBytes(text)); }
    Load loadSheet(const std::string& text) { return load(sheet(text)); }

    // Full path without a suffix; the sheet, its own BIN and the other files of a test all begin
    // with it.
    std::wstring stem_;
    // Files to delete at the end. Anything written without file() has to be added by hand.
    std::vector<std::wstring> made_;
};

TEST_F(CueSheet, TrackTypesAndSectorSizes)
{
    // 20 sectors of 2352 bytes are 47040 bytes, which the cases below cut by other sizes too: 2336
    // gives 20 whole sectors and 2048 gives 22.
    const Bytes raw = pattern(20 * kRaw, 3);
    file(L".bin", raw);
    const std::string fileLine = "FILE \"" + nameOf(L".bin") + "\" BINARY\n";
    const struct {
        const char* track;
        // The expected values of a taken line; a refused one leaves them at 0 and they are not
        // looked at.
        std::int32_t mode, format, sectorSize;
        const char* refusal;  // null: taken
    } cases[] = {
        {"TRACK 01 MODE1/2352", 1, 8, 2352, nullptr},
        {"TRACK 01 MODE2/2352", 2, 9, 2352, nullptr},
        {"TRACK 01 MODE2/2336", 2, 9, 2336, nullptr},
        {"TRACK 01 MODE2/2048", 2, 10, 2048, nullptr},
        {"track 01 audio", 3, -3, 2352, nullptr},
        {"TRACK 01 MODE2\\2352", 2, 9, 2352, nullptr},
        {"TRACK 01 mode1/2352", 1, 8, 2352, nullptr},
        {"Track 01 Mode1 / 2352", 1, 8, 2352, nullptr},
        {"TRACK 01 CDI/2336", 2, 9, 2336, nullptr},
        {"TRACK 01 cdi / 2352", 2, 9, 2352, nullptr},
        {"TRACK 01 MODE1/2336", 0, 0, 0, "line 2: MODE1/2336 is not a mode and sector size the reader takes"},
        {"TRACK 01 MODE1/2448", 0, 0, 0, "line 2: MODE1/2448 is not a mode and sector size the reader takes"},
        {"TRACK 01 MODE3/2352", 0, 0, 0, "line 2: MODE3/2352 is not a mode and sector size the reader takes"},
        {"TRACK 01 CDG", 0, 0, 0, "line 2: CDG is not a mode and sector size the reader takes"},
        {"TRACK 01", 0, 0, 0, "line 2: TRACK 01 has no mode"},
        {"TRACK 1A AUDIO", 0, 0, 0, "line 2: 1A is not a track number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        const Load l = loadSheet(fileLine + c.track + "\n  INDEX 01 00:00:00\n");
        if (c.refusal) {
            EXPECT_EQ(refusalOf(l), c.refusal);
            continue;
        }
        ASSERT_TRUE(l.image);
        const std::vector<TrackRow> tracks = tracksOf(l.image.get());
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_EQ(tracks[0][1], c.mode);
        EXPECT_EQ(tracks[0][3], c.format);
        // Integer division, because a data track keeps whole sectors: 47040 / 2048 is 22 with 1984
        // bytes over.
        EXPECT_EQ(tracks[0][6], std::int32_t(raw.size() / std::size_t(c.sectorSize)));
    }
}

TEST_F(CueSheet, UserDataSectorsBecomeRawSectorsWithTheirDataInPlace)
{
    // 2048-byte sectors of each mode, then a raw track in the same file: each section is
    // cut with its own TRACK line's size.
    const Bytes user = pattern(10 * 2048, 7);
    // This section begins at byte 20480 of the file, ten sectors of 2048 bytes in. Had the reader
    // counted those ten with the size of track 2, it would begin at 23520.
    const Bytes raw = pattern(5 * kRaw, 8);
    file(L".bin", cat({user, raw}));
    // Where the user data belongs in a raw sector: after 12 bytes of sync and 4 of header in mode
    // 1, and after 8 more bytes of subheader in mode 2 form 1.
    for (const auto& [mode, format, offset] : {std::tuple{"MODE1", 8, 16}, std::tuple{"MODE2", 10, 24}}) {
        // Called for the file it writes; the parse below finds it by the stem.
        sheet("FILE \"" + nameOf(L".bin") + "\" BINARY\n  TRACK 01 " + mode +
              "/2048\n    INDEX 01 00:00:00\n  TRACK 02 MODE1/2352\n    INDEX 01 00:00:10\n");
        Ref<ISessionedDiscImage> image = parse(stem_ + L".cue");
        ASSERT_TRUE(image) << mode;
        // mode[4] is the digit of the name, so "MODE2" gives 2. Track 2 starts at 10 with no
        // pregap, right behind the ten converted sectors.
        EXPECT_EQ(tracksOf(image.get()),
                  (std::vector<TrackRow>{{1, mode[4] - '0', 4, format, 0, 150, 10}, {2, 1, 4, 8, 10, 0, 5}}));
        const Bytes session = sessionBytes(image.get());
        // Checked before the loop, which would otherwise step past the end of a session that is
        // too short.
        ASSERT_EQ(session.size(), (150 + 10 + 5) * kRaw);
        for (std::size_t k = 0; k < 10; ++k) {
            const auto sector = session.begin() + std::ptrdiff_t((150 + k) * kRaw);
            ASSERT_EQ(Bytes(sector + offset, sector + offset + 2048),
                      Bytes(user.begin() + std::ptrdiff_t(k * 2048), user.begin() + std::ptrdiff_t(k * 2048 + 2048)))
                << mode << " sector " << k;
            // Sync and header are left as zeros: the reader puts the data in place but makes up no
            // header.
            ASSERT_EQ(Bytes(sector, sector + offset), Bytes(std::size_t(offset), 0)) << mode << " sector " << k;
        }
        // The raw track is taken over byte for byte, header included.
        EXPECT_EQ(Bytes(session.end() - std::ptrdiff_t(raw.size()), session.end()), raw) << mode;
    }
}

// Sectors of the session data: a run of a file's raw sectors, or zeros (no file).
struct Span {
    // The suffix given to file(), or null for sectors of zeros.
    const wchar_t* file;
    // Both count raw sectors of 2352 bytes; first has no effect when there is no file.
    std::size_t first, count;
};

TEST_F(CueSheet, SheetsAsProgramsWriteThemLayOutTheirTracks)
{
    // Different seeds and sizes, so that a sector taken from the wrong file or the wrong place
    // shows in the comparison.
    const Bytes a = pattern(100 * kRaw, 1), b = pattern(40 * kRaw, 2), c = pattern(30 * kRaw, 3);
    file(L".a.bin", a);
    file(L".b.bin", b);
    file(L".c.bin", c);
    // The sheet's own BIN, which no FILE line below asks for.
    file(L".bin", pattern(10 * kRaw, 4));
    // These lines end in a bare line feed, which the loop below exchanges for each kind of line
    // end in turn.
    const std::string fa = "FILE \"" + nameOf(L".a.bin") + "\" BINARY\n";
    const std::string fb = "FILE \"" + nameOf(L".b.bin") + "\" BINARY\n";
    const std::string fc = "FILE \"" + nameOf(L".c.bin") + "\" BINARY\n";
    const std::string data1 = "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
    // Times convert at 75 sectors a second: INDEX 00 00:01:00 and INDEX 01 00:01:05 are sectors 75
    // and 80, so track 1 is 75 long and track 2 starts at 80 with a pregap of 5. Where INDEX 00
    // lies at 00:01:15 of the 100-sector file before, the pregap is 100 - 90 = 10. A later FILE's
    // INDEX 01 00:01:25 is sector 100, beyond its own 40 sectors, so it is counted on the time
    // line of the whole sheet and means that file's first sector.
    const struct {
        const char* what;
        std::string text;
        // Generated gaps move the later starts: PREGAP 00:02:00 after 100 sectors gives 100 + 150
        // = 250. With 10 generated sectors and 5 from the file the pregap is 15, and the start 75
        // + 15 = 90. A POSTGAP lengthens its own track, 75 + 150 = 225. On the first track the
        // start is the pregap minus 150, so 225 gives 75 and 12 gives -138. The control adds PRE
        // as 1, DCP as 2, data as 4 and 4CH as 8; SCMS adds nothing. TRACK 00 after track 2
        // becomes track 3.
        std::vector<TrackRow> tracks;  // number, mode, control, sector format, start, pregap, length
        // The spans in order make up the entire session, so extra or missing sectors fail too. A
        // gap the sheet asks for is zeros, while an INDEX 00 pregap is read from the file.
        std::vector<Span> session;
    } cases[] = {
        {"one file, an INDEX 00 ending the track before",
         fa + data1 + "  TRACK 02 AUDIO\n    INDEX 00 00:01:00\n    INDEX 01 00:01:05\n",
         {{1, 1, 4, 8, 0, 150, 75}, {2, 3, 0, -3, 80, 5, 20}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}}},
        {"an unquoted name of the BIN",
         "FILE " + nameOf(L".a.bin") + " BINARY\n" + data1,
         {{1, 1, 4, 8, 0, 150, 100}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}}},
        {"one BIN per track, times from each file's start",
         fa + data1 + fb + "  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:02\n" + fc +
             "  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n",
         {{1, 1, 4, 8, 0, 150, 100}, {2, 3, 0, -3, 102, 2, 38}, {3, 3, 0, -3, 140, 0, 30}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}, {L".b.bin", 0, 40}, {L".c.bin", 0, 30}}},
        {"one file per track, INDEX 00 at the end of the file before",
         fa + "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 00:01:15\n" + fb +
             "    INDEX 01 00:00:00\n",
         {{1, 3, 0, -3, 0, 150, 90}, {2, 3, 0, -3, 100, 10, 40}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}, {L".b.bin", 0, 40}}},
        {"the times of a later FILE on the sheet's one time line",
         fa + data1 + fb + "  TRACK 02 AUDIO\n    INDEX 01 00:01:25\n",
         {{1, 1, 4, 8, 0, 150, 100}, {2, 3, 0, -3, 100, 0, 40}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}, {L".b.bin", 0, 40}}},
        {"PREGAP after a data track",
         fa + data1 + fb + "  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n",
         {{1, 1, 4, 8, 0, 150, 100}, {2, 3, 0, -3, 250, 150, 40}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}, {nullptr, 0, 150}, {L".b.bin", 0, 40}}},
        {"PREGAP on the first track, in place of the standard two seconds",
         fa + "  TRACK 01 AUDIO\n    PREGAP 00:03:00\n    INDEX 01 00:00:00\n",
         {{1, 3, 0, -3, 75, 225, 100}},
         {{nullptr, 0, 225}, {L".a.bin", 0, 100}}},
        {"PREGAP and an INDEX 00 together",
         fa + data1 + "  TRACK 02 AUDIO\n    PREGAP 00:00:10\n    INDEX 00 00:01:00\n    INDEX 01 00:01:05\n",
         {{1, 1, 4, 8, 0, 150, 75}, {2, 3, 0, -3, 90, 15, 20}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 75}, {nullptr, 0, 10}, {L".a.bin", 75, 25}}},
        {"POSTGAP at the end of a data track",
         fa + data1 + "    POSTGAP 00:02:00\n  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n",
         {{1, 1, 4, 8, 0, 150, 225}, {2, 3, 0, -3, 225, 0, 25}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 75}, {nullptr, 0, 150}, {L".a.bin", 75, 25}}},
        {"FLAGS, CATALOG, ISRC, CD-Text and REM lines",
         "REM GENRE Rock\nREM SESSION 01\nCATALOG 0000010271955\nTITLE \"An album\"\nPERFORMER \"A band\"\n"
         "CDTEXTFILE \"album.cdt\"\n" + fa + "  TRACK 01 AUDIO\n    TITLE \"One\"\n    SONGWRITER \"Someone\"\n"
         "    ISRC USRC17607839\n    FLAGS PRE DCP\n    INDEX 01 00:00:00\n    INDEX 02 00:00:30\n"
         "  TRACK 02 AUDIO\n    FLAGS 4CH SCMS\n    INDEX 01 00:01:00\n  TRACK 00 AUDIO\n    flags dcp\n"
         "    INDEX 01 00:01:10\n",
         {{1, 3, 3, -3, 0, 150, 75}, {2, 3, 8, -3, 75, 0, 10}, {3, 3, 2, -3, 85, 0, 15}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}}},
        {"an INDEX 00 on the first track: its pregap from the file, no zeros",
         fa + "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:12\n",
         {{1, 3, 0, -3, -138, 12, 88}},
         {{L".a.bin", 0, 100}}},
        {"keywords, types and modes in lower case",
         "file " + nameOf(L".a.bin") + " binary\n  track 01 mode1 / 2352\n    index 01 00:00:00\n",
         {{1, 1, 4, 8, 0, 150, 100}},
         {{nullptr, 0, 150}, {L".a.bin", 0, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* end : {"\n", "\r\n", "\r"}) {
            // The second character tells CRLF from a lone CR, where it is the terminating null.
            SCOPED_TRACE(end[0] == '\n' ? "LF" : end[1] ? "CRLF" : "CR");
            std::string text = c.text;
            // The search goes on behind the whole inserted line end. For CRLF, going on at at + 1
            // would find the line feed just put in and never finish.
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + std::strlen(end)))
                text.replace(at, 1, end);
            const Load l = loadSheet(text);
            ASSERT_TRUE(l.image) << refusalOf(l);
            expectNoError(l);
            EXPECT_EQ(tracksOf(l.image.get()), c.tracks);
            Bytes expected;
            for (const Span& r : c.session) {
                // Zeros are made to measure, so they are copied from 0; a file is read whole and
                // copied from its first wanted sector.
                const Bytes part = r.file ? readAll(stem_ + r.file) : Bytes(r.count * kRaw, 0);
                const std::size_t from = r.file ? r.first * kRaw : 0;
                expected.insert(expected.end(), part.begin() + std::ptrdiff_t(from),
                                part.begin() + std::ptrdiff_t(from + r.count * kRaw));
            }
            EXPECT_EQ(sessionBytes(l.image.get()), expected);
        }
    }
}

TEST_F(CueSheet, EveryRefusalNamesItsLineAndWhatIsWrong)
{
    // 30 sectors here and 40 in the next file; the cases with an index beyond the end are built on
    // these sizes.
    file(L".bin", pattern(30 * kRaw, 4));
    file(L".b.bin", pattern(40 * kRaw, 5));
    const std::string name = nameOf(L".bin");
    const std::string fileLine = "FILE \"" + name + "\" BINARY\n";
    const std::string track1 = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    const struct {
        std::string text;
        std::string refusal;
    } cases[] = {
        {"TRACK 01 AUDIO\n  INDEX 01 00:00:00\n" + fileLine, "line 2: INDEX before any FILE"},
        {fileLine + "INDEX 01 00:00:00\nTRACK 01 AUDIO\n", "line 2: INDEX before any TRACK"},
        {"FILE \"" + name + "\" AIFF\n" + track1, "line 1: AIFF is not a file type the reader takes"},
        {"FILE \"\" BINARY\n" + track1, "line 1: FILE names no file"},
        {fileLine + track1 + "FILE \"missing.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         "line 4: the file \"missing.bin\" does not open"},
        {fileLine + track1 + "TRACK 02 AUDIO\nINDEX 01 00:00:40\n",
         "line 5: INDEX 01 00:00:40 lies beyond the end of \"" + name + "\""},
        // Neither from its own start nor on the time line over the 30 sectors before it.
        {fileLine + track1 + "FILE \"" + nameOf(L".b.bin") + "\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:01:00\n",
         "line 6: INDEX 01 00:01:00 lies beyond the end of \"" + nameOf(L".b.bin") + "\""},
        {fileLine + "TRACK 01 AUDIO\nINDEX 01 00:60:00\n", "line 3: 00:60:00 is not a time mm:ss:ff"},
        {fileLine + "TRACK 01 AUDIO\nINDEX 01 00:00:75\n", "line 3: 00:00:75 is not a time mm:ss:ff"},
        {fileLine + "TRACK 01 AUDIO\nPREGAP 2 seconds\nINDEX 01 00:00:00\n", "line 3: 2 is not a time mm:ss:ff"},
        {fileLine + "TRACK 01 AUDIO\nINDEX 00 00:00:20\nINDEX 01 00:00:10\n",
         "line 4: INDEX 01 00:00:10 lies before the index before it"},
        {fileLine + track1 + "TRACK 02 AUDIO\nINDEX 01 00:00:00\n",
         "line 5: INDEX 01 00:00:00 lies before the index before it"},
        {fileLine + track1 + "TRACK 02 AUDIO\n", "line 4: track 02 has no INDEX 01"},
        {fileLine + track1 + "INDEX 01 00:00:05\n", "line 4: a second INDEX 01 for track 01"},
        {"REM SESSION 01\n" + fileLine + track1 + "REM SESSION 02\nTRACK 02 AUDIO\nINDEX 01 00:00:10\n",
         "line 5: REM SESSION 02: the sheet has several sessions, and the reader makes one"},
        {"REM nothing but remarks\n", "line 0: the sheet has no TRACK line"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusalOf(loadSheet(c.text)), c.refusal) << c.text;

    // The refusal's text as the message table formats it.
    const Load l = loadSheet(fileLine + "TRACK 01 MODE1/2336\nINDEX 01 00:00:00\n");
    // Still the properties of the load just above, as no other load comes between.
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    ASSERT_TRUE(props);
    EXPECT_EQ(formattest::take(ProjectManager()->FormatMessage(kRefused, props.get())),
              "The CUE sheet is refused: line 2: MODE1/2336 is not a mode and sector size the reader takes");
}

TEST_F(CueSheet, WhatTheImageCannotCarryIsCheckedAndPointedOut)
{
    file(L".bin", pattern(30 * kRaw, 4));
    const std::string head = "FILE \"" + nameOf(L".bin") + "\" BINARY\nTRACK 01 AUDIO\n";
    // An ISRC is 12 characters with digits in the last seven places, so hyphens and a final X are
    // malformed, while lower case is accepted. A CATALOG needs 13 digits, and the case has 12.
    // Commands that are unknown are passed over in silence, but an unknown flag is pointed out.
    const struct {
        const char* line;
        const char* notice;  // null: none
    } cases[] = {
        {"ISRC USRC17607839", nullptr},
        {"ISRC usrc17607839", nullptr},
        {"ISRC US-RC1-76-07839", "line 3: ISRC US-RC1-76-07839 is malformed and ignored"},
        {"ISRC USRC1760783X", "line 3: ISRC USRC1760783X is malformed and ignored"},
        {"CATALOG 123456789012", "line 3: CATALOG 123456789012 is malformed and ignored"},
        {"FLAGS DCP SOMETHING", "line 3: the flag SOMETHING is not known and is ignored"},
        {"MESSAGE \"whatever\"", nullptr},
        {"ARRANGER \"someone\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Load l = loadSheet(head + c.line + "\nINDEX 01 00:00:00\n");
        ASSERT_TRUE(l.image);
        expectNoError(l);
        // The whole text is compared, so a second notice would fail the case as well.
        EXPECT_EQ(noticesOf(l), c.notice ? std::string(c.notice) + "\n" : std::string());
    }
}

TEST_F(CueSheet, AFileIsLookedForAsWrittenThenBesideTheSheetThenAsTheSheetsBin)
{
    // 20 and 12 sectors with different bytes: the session's content tells which of the two files
    // was read.
    const Bytes a = pattern(20 * kRaw, 5), own = pattern(12 * kRaw, 6);
    file(L".a.bin", a);
    file(L".bin", own);
    const std::string track = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    const std::wstring upperSheet = stem_ + L".CUE";
    const struct {
        const char* what;
        std::string fileLine;
        // A reference to one of the two patterns above, which outlive the table.
        const Bytes& read;
        std::string notice;  // empty: none
    } cases[] = {
        {"as written", "FILE \"" + nameOf(L".a.bin") + "\" BINARY\n", a, ""},
        {"with its drive letter, as it stands", "FILE \"" + Told::utf8Of(wstr((stem_ + L".a.bin").c_str()).get()) +
         "\" BINARY\n", a, ""},
        {"its last path component beside the sheet",
         "FILE \"C:\\nowhere\\" + nameOf(L".a.bin") + "\" BINARY\n", a,
         "line 1: the file \"C:\\nowhere\\" + nameOf(L".a.bin") + "\" is not there; "},
        {"the same for a relative folder", "FILE \"sub/" + nameOf(L".a.bin") + "\" BINARY\n", a,
         "line 1: the file \"sub/" + nameOf(L".a.bin") + "\" is not there; "},
        {"the sheet's own BIN for a first FILE not found", "FILE \"gone.bin\" BINARY\n", own,
         "line 1: the file \"gone.bin\" is not there; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Load l = loadSheet(c.fileLine + track);
        ASSERT_TRUE(l.image) << refusalOf(l);
        expectNoError(l);
        // The source is judged by content, because a notice alone would not prove which file was
        // opened.
        EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(150 * kRaw, 0), c.read}));
        const std::vector<Told::Seen> notices = l.told->of(kNotice);
        // A file found just as written gives no notice; each fallback gives exactly one.
        ASSERT_EQ(notices.size(), c.notice.empty() ? 0u : 1u) << noticesOf(l);
        if (!c.notice.empty()) {
            // Only the beginning is compared, up to the statement that the named file is not
            // there.
            EXPECT_EQ(notices[0].text.find(c.notice), 0u) << notices[0].text;
        }
    }
    // ".CUE" is a sheet's extension in any case.
    writeAll(upperSheet, textBytes("FILE \"gone.bin\" BINARY\n" + track));
    // Written without file(), so it is listed here for TearDown.
    made_.push_back(upperSheet);
    Load l = load(upperSheet);
    ASSERT_TRUE(l.image);
    // The own BIN is found by exchanging the extension, and this shows that .CUE is exchanged like
    // .cue.
    EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(150 * kRaw, 0), own}));

    // None opens: -19 names the FILE as written, then the refusal.
    DeleteFileW((stem_ + L".bin").c_str());
    // With the sheet's own BIN deleted, the last fallback fails too.
    l = loadSheet("FILE \"gone.bin\" BINARY\n" + track);
    EXPECT_EQ(refusalOf(l), "line 1: the file \"gone.bin\" does not open");
    // Exactly two messages, and the one with the file name comes first, so a user sees what is
    // missing before the refusal.
    ASSERT_EQ(l.told->seen.size(), 2u);
    EXPECT_EQ(l.told->seen[0].id, -19);
    EXPECT_EQ(l.told->seen[0].text, "gone.bin");
    // A later FILE has no fallback to the sheet's BIN.
    file(L".bin", own);
    // The own BIN exists again, so it is the place of the FILE line, not the lack of a BIN, that
    // leads to the refusal.
    EXPECT_EQ(refusalOf(loadSheet("FILE \"" + nameOf(L".a.bin") + "\" BINARY\n" + track +
                                  "FILE \"gone.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n")),
              "line 4: the file \"gone.bin\" does not open");
}

TEST_F(CueSheet, SheetsInUnicodeNameFilesOfAnyScript)
{
    // "é" is in the ANSI code page, the Greek and Japanese letters are not.
    const std::wstring latin = L".caf\u00e9.bin", wide = L".\u03a9\u65e5\u672c.bin";
    // Two sizes and patterns, so that a name decoded wrongly cannot pass by opening the other
    // file.
    const Bytes a = pattern(6 * kRaw, 7), b = pattern(4 * kRaw, 8);
    file(latin, a);
    file(wide, b);
    // Names the file in UTF-8; the cases convert the finished text to their encoding.
    auto body = [&](const std::wstring& suffix) {
        return "FILE \"" + nameOf(suffix) + "\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    };
    // Goes through wide characters and writes them byte by byte behind the mark FF FE or FE FF,
    // whose order tells the reader which byte comes first.
    auto utf16 = [](const std::string& utf8, bool bigEndian) {
        const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
        std::wstring w(std::size_t(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
        Bytes out = bigEndian ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
        for (const wchar_t c : w) {
            const auto hi = std::uint8_t(c >> 8), lo = std::uint8_t(c & 0xFF);
            out.push_back(bigEndian ? hi : lo);
            out.push_back(bigEndian ? lo : hi);
        }
        return out;
    };
    // The ANSI code page's byte for "é", in a sheet whose bytes are not UTF-8.
    std::string ansi = body(latin);
    // Two bytes become one. E9 followed by "." is not valid UTF-8, which is what sends the reader
    // to the ANSI code page. The case needs a code page in which E9 is "é", such as Windows-1252.
    ansi.replace(ansi.find("\xC3\xA9"), 2, "\xE9");
    const struct {
        const char* what;
        Bytes sheet;
        const Bytes& read;
    } cases[] = {
        {"UTF-8 without a mark", textBytes(body(wide)), b},
        {"UTF-8 with a mark", cat({{0xEF, 0xBB, 0xBF}, textBytes(body(wide))}), b},
        {"UTF-16 LE", utf16(body(wide), false), b},
        {"UTF-16 BE", utf16(body(latin), true), a},
        {"the ANSI code page", textBytes(ansi), a},
        {"UTF-8 of a name in the ANSI code page", textBytes(body(latin)), a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case replaces the same .cue, so the encodings are tried one after the other on one
        // path.
        const Load l = load(file(L".cue", c.sheet));
        ASSERT_TRUE(l.image) << refusalOf(l);
        expectNoError(l);
        // No notice means that the name was decoded correctly and the file found as written. There
        // is also no .bin beside this sheet to fall back on.
        EXPECT_TRUE(l.told->of(kNotice).empty()) << noticesOf(l);
        EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(150 * kRaw, 0), c.read}));
        EXPECT_TRUE(ProbeCueSheet(wstr((stem_ + L".cue").c_str()).get()));
    }
}

TEST_F(CueSheet, PartialLastSectorsAndBigEndianAudio)
{
    // An audio BIN 100 bytes into its eleventh sector: the sector is padded with zeros.
    const Bytes audio = pattern(10 * kRaw + 100, 9);
    // The same file is loaded twice, first as audio and then as data, so that the two rules for a
    // partial sector are seen on equal bytes.
    file(L".audio.bin", audio);
    Load l = loadSheet("FILE \"" + nameOf(L".audio.bin") + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_TRUE(l.image);
    // 11 sectors: the 100 bytes over count as one more.
    EXPECT_EQ(tracksOf(l.image.get()), (std::vector<TrackRow>{{1, 3, 0, -3, 0, 150, 11}}));
    // 2352 - 100 = 2252 zeros fill up the last sector.
    EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(150 * kRaw, 0), audio, Bytes(kRaw - 100, 0)}));
    EXPECT_TRUE(l.told->of(kNotice).empty()) << noticesOf(l);

    // A data track's file that ends inside a sector loads its whole sectors, and says so.
    l = loadSheet("FILE \"" + nameOf(L".audio.bin") + "\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
    ASSERT_TRUE(l.image);
    expectNoError(l);
    // The same bytes as data give 10 sectors, for a data sector with made-up bytes would not be a
    // valid one.
    EXPECT_EQ(tracksOf(l.image.get()), (std::vector<TrackRow>{{1, 1, 4, 8, 0, 150, 10}}));
    EXPECT_EQ(noticesOf(l), "line 1: \"" + nameOf(L".audio.bin") +
                                "\" ends 100 bytes into a sector of track 01; they are left out\n");

    // MOTOROLA: 16-bit samples high byte first, swapped into CD order.
    Bytes swapped = pattern(3 * kRaw, 10);
    // Written before the swap: the file keeps the original order, and the vector turns into the
    // expected result.
    file(L".be.bin", swapped);
    // Exchanges the two bytes of each 16-bit sample: 12 34 becomes 34 12.
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    l = loadSheet("FILE " + nameOf(L".be.bin") + " MOTOROLA\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    ASSERT_TRUE(l.image) << refusalOf(l);
    EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(150 * kRaw, 0), swapped}));
}

// A WAV file of 16-bit stereo 44,100 Hz samples.
Bytes wavOf(const Bytes& samples)
{
    // The n lowest bytes of v, lowest first, as RIFF stores numbers: le(44100, 4) gives 44 AC 00
    // 00.
    auto le = [](std::uint32_t v, int n) {
        Bytes b;
        for (int i = 0; i < n; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
        return b;
    };
    const auto size = std::uint32_t(samples.size());
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's head make 36, plus the samples. 176400 is 44100 samples of 4 bytes a
    // second.
    return cat({textBytes("RIFF"), le(36 + size, 4), textBytes("WAVEfmt "), le(16, 4), le(1, 2), le(2, 2),
                le(44100, 4), le(176400, 4), le(4, 2), le(16, 2), textBytes("data"), le(size, 4), samples});
}

TEST_F(CueSheet, AudioFilesAreDecodedThroughTheAudioPlugins)
{
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // Keeps the backslash at the end, so the plug-in's name can be appended directly.
    const std::string folder = std::string(program).substr(0, std::string(program).find_last_of('\\') + 1);
    // The WAV decoder of the plug-in folder, as a host loads it.
    ORBX_Audio_SetManager(ProjectManager());
    // The plug-in is loaded and registered before the first WAVE sheet; without a decoder that
    // sheet would be refused as a file that does not open as audio.
    ASSERT_TRUE(ORBX_Audio_LoadPlugin(Ref<IString>::adopt(ProjectManager()->CreateString((folder + "orbxWAV.dll").c_str(), -1)).get()));
    ORBX_Audio_RegisterIntegratedPlugins();

    // One WAVE per track as rippers write them: unquoted names, INDEX 00 at the end of the
    // file before, the last sample 4 bytes into a sector, which is padded with zeros.
    const Bytes one = pattern(20 * kRaw, 9), two = pattern(8 * kRaw + 4, 10);
    file(L".1.wav", wavOf(one));
    file(L".2.wav", wavOf(two));
    // INDEX 00 stands under the first FILE and INDEX 01 of the same track under the second, so
    // track 2 reaches across both files.
    Load l = loadSheet("FILE " + nameOf(L".1.wav") + " WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                       "  TRACK 02 AUDIO\n    INDEX 00 00:00:15\nFILE " + nameOf(L".2.wav") +
                       " WAVE\n    INDEX 01 00:00:00\n");
    ASSERT_TRUE(l.image) << refusalOf(l);
    expectNoError(l);
    // INDEX 00 at sector 15 of 20 ends track 1 there and leaves 5 sectors of pregap. Track 2
    // starts at 20, and 8 sectors and 4 bytes round up to 9.
    EXPECT_EQ(tracksOf(l.image.get()), (std::vector<TrackRow>{{1, 3, 0, -3, 0, 150, 15}, {2, 3, 0, -3, 20, 5, 9}}));
    // The decoded samples must equal the BIN bytes they were made from, with 2348 zeros after the
    // last 4.
    EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(150 * kRaw, 0), one, two, Bytes(kRaw - 4, 0)}));

    // A BIN track and a WAVE track.
    const Bytes raw = pattern(10 * kRaw, 10);
    file(L".bin", raw);
    // Sectors copied raw and sectors from a decoder follow each other in one session.
    l = loadSheet("FILE \"" + nameOf(L".bin") + "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n" +
                  "FILE \"" + nameOf(L".1.wav") + "\" WAVE\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
    ASSERT_TRUE(l.image) << refusalOf(l);
    // Track 2 starts at 10, directly behind the BIN's ten sectors; the second file has no INDEX
    // 00, so there is no pregap.
    EXPECT_EQ(tracksOf(l.image.get()), (std::vector<TrackRow>{{1, 1, 4, 8, 0, 150, 10}, {2, 3, 0, -3, 10, 0, 20}}));
    EXPECT_EQ(sessionBytes(l.image.get()), cat({Bytes(150 * kRaw, 0), raw, one}));
    // An audio type that no plug-in decodes, and no fallback to the sheet's BIN for it.
    file(L".mp3", Bytes(1000, 0x11));
    EXPECT_EQ(refusalOf(loadSheet("FILE \"" + nameOf(L".mp3") + "\" MP3\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n")),
              "line 1: the file \"" + nameOf(L".mp3") + "\" does not open as audio");
    // A file that is absent is told apart from one that is there but cannot be decoded. The
    // sheet's own .bin exists from above and is still not used.
    EXPECT_EQ(refusalOf(loadSheet("FILE \"missing.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n")),
              "line 1: the file \"missing.wav\" does not open");
}

TEST_F(CueSheet, ByteOrderMarksAreSkippedAndTheSizeIsLimited)
{
    const Bytes raw = pattern(4 * kRaw, 6);
    file(L".bin", raw);
    const std::string body = "FILE \"" + nameOf(L".bin") + "\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    // Marks of encodings other than UTF-8 and UTF-16 are skipped, the text read as narrow text.
    for (const Bytes& mark : {Bytes{}, Bytes{0xEF, 0xBB, 0xBF}, Bytes{0x00, 0x00, 0xFE, 0xFF}}) {
        // Success is enough here: the FILE line is the first, so a mark left in the text would
        // spoil its keyword.
        file(L".cue", cat({mark, textBytes(body)}));
        EXPECT_TRUE(parse(stem_ + L".cue")) << mark.size() << "-byte mark";
    }
    // Up to 16,384 bytes; one more and the file is neither recognised nor read.
    for (const std::size_t size : {std::size_t(16384), std::size_t(16385)}) {
        std::string text = body;
        // The 5 are "REM " and the line feed, so the remark fills the sheet to exactly the wanted
        // size without changing its tracks.
        text += "REM " + std::string(size - text.size() - 5, 'x') + "\n";
        ASSERT_EQ(text.size(), size);
        const std::wstring path = sheet(text);
        const Load l = load(path);
        if (size == 16384) {
            EXPECT_TRUE(l.image);
        } else {
            EXPECT_EQ(refusalOf(l), "line 0: the sheet holds more than 16384 bytes");
        }
        // Probe and parser must draw the line at the same size, or a sheet would be recognised and
        // then refused.
        EXPECT_EQ(ProbeCueSheet(wstr(path.c_str()).get()), size == 16384) << size;
    }
}

TEST_F(CueSheet, TheProbeLooksOnlyForAFileLine)
{
    // Blanks before FILE and lower case are accepted, and the line need not be the first. After
    // REM the word is part of a remark and does not count, and an empty file is no sheet.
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
    // The text that the probe accepts above is still refused by the parser, so a positive probe
    // does not promise an image.
    EXPECT_FALSE(parse(sheet("Filename: x\n")));
    // A file that does not exist is answered with false, like one that is no sheet.
    EXPECT_FALSE(ProbeCueSheet(wstr((stem_ + L".missing.cue").c_str()).get()));
}

} // namespace
