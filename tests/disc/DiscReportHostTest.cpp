// Disc reports, CD-Text and the archival test as a host reaches them: orbx.dll loaded, the
// drives enumerated over vor_spti.dll's virtual drives, every object asked through the raw
// slots of its table. The reports and the album's texts are written for the Linux halves of
// their pairs (xmllint, cdrskin); the enumeration's machine-wide settings make these cases run
// one at a time (CMakeLists.txt).
#include "DiscTestSupport.h"
#include "tests/core/EnumerationFixture.h"
#include "tests/core/OrbxDll.h"

#include "orbx/IFeedback.h"
#include "orbx/InterfaceNumbers.h"
#include "platform/vor_spti/VorSptiTestApi.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using orbxtest::callSlot;
using orbxtest::releaseSlot;

class Silent final : public orbx::IFeedback {
public:
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = (n == 0 || n == orbx::iid::Feedback) ? this : nullptr;
        return *out != nullptr;
    }
    bool OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t, orbx::IProperties*) override { return true; }
    bool OnProgress(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) override { return true; }
    bool IsAborted(orbx::IInterface*, std::int32_t) override { return false; }
    bool OnSpeed(orbx::IInterface*, std::int32_t, std::uint64_t) override { return true; }
    void DeletingDestructor(std::uint32_t) override {}
};

// Slots of the disc's table and of the CD-Text object's.
constexpr int kGetDiscInfo = 17, kCreateXMLReport = 38, kIsArchivalMedia = 43;
constexpr int kTextBlockCount = 3, kTextBlock = 4, kSetTextBlock = 5, kDiscText = 8, kTrackText = 9;
constexpr std::int32_t kCdTextKind = 1;

// A capabilities page whose write-speed descriptors give these kB/s.
std::string page2A(const std::vector<std::uint16_t>& speeds)
{
    std::vector<std::uint8_t> page(32 + 4 * speeds.size(), 0);
    page[0] = 0x2A;
    page[1] = static_cast<std::uint8_t>(page.size() - 2);
    page[3] = 0x37;
    page[31] = static_cast<std::uint8_t>(speeds.size());
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        page[34 + 4 * i] = static_cast<std::uint8_t>(speeds[i] >> 8);
        page[35 + 4 * i] = static_cast<std::uint8_t>(speeds[i]);
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "Page2A=";
    for (std::uint8_t b : page) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text + "\n";
}

const std::string kWriter = "Vendor=EMUDRV\nProduct=DVD WRITER\nRevision=1.00\n";
const std::string kAlbumTracks = "Tracks=3\n"
                                 "[Adapter0.Target%.Track1]\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n"
                                 "[Adapter0.Target%.Track2]\nStart=300\nSize=300\nType=audio\nBlockSize=2352\n"
                                 "[Adapter0.Target%.Track3]\nStart=600\nSize=300\nType=audio\nBlockSize=2352\n";

// The lines of a target's section with its target number put in for '%'.
std::string at(int target, std::string lines)
{
    for (std::size_t p = lines.find('%'); p != std::string::npos; p = lines.find('%', p))
        lines.replace(p, 1, std::to_string(target));
    return lines;
}

// The UTF-8 of a string object's wide form, the object released; nothing for null.
bool wideText(void* string, std::string* out)
{
    if (!string)
        return false;
    const wchar_t* w = callSlot<const wchar_t*>(string, 5);
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, w, -1, text.data(), n, nullptr, nullptr);
    releaseSlot(string);
    *out = text;
    return true;
}

// Targets: 0 a pressed CD of joliet.iso, 1 a DVD-R by its maker, 2 an appendable CD-R in a
// writer of three write speeds, 3 the album of cdtext.cdt, 4 an audio CD whose packs hold no
// text, 5 an archival DVD+R, 6 an audio CD whose title holds control characters.
class DiscReportThroughTheDllPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        const disctest::Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/joliet.iso"));
        ASSERT_FALSE(iso.empty());
        folder.write("joliet.img", std::string(iso.begin(), iso.end()));
        // Pressed discs bring their images: three audio tracks of 300 silent blocks.
        const std::string silence(900 * 2352, '\0');
        folder.write("album.img", silence);
        folder.write("plain.img", silence);
        folder.write("control.img", std::string(300 * 2352, '\0'));
        // Size information packs only: CD-Text without a text.
        std::string noText(3 * 18, '\0');
        for (int i = 0; i < 3; ++i) {
            noText[18 * i] = static_cast<char>(0x8F);
            noText[18 * i + 2] = static_cast<char>(i);
        }
        const std::string noTextFile = folder.write("notext.cdt", noText);
        // One title pack: the disc's "CD" and track 1's title between 0x01 and 0x1F.
        std::string controlText(18, '\0');
        controlText[0] = static_cast<char>(0x80);
        controlText.replace(4, 10, std::string("CD\0\x01Lied\x1F\0", 10));
        const std::string controlTextFile = folder.write("control.cdt", controlText);
        folder.use(enumtest::scenario(
            {kWriter + "Medium=CD-ROM\nImage=joliet.img\nTracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=" +
                 std::to_string(iso.size() / 2048) + "\nType=data\nBlockSize=2048\n",
             kWriter + "Medium=DVD-R\nImage=dvd.img\nMediaManufacturer=MAKER1RW0042\n",
             kWriter + "Medium=CD-R\nImage=cdr.img\nStatus=appendable\nTracks=1\n" + page2A({2816, 1408, 704}) +
                 "[Adapter0.Target2.Track1]\nSession=1\nStart=0\nSize=300\n",
             kWriter + "Medium=CD-ROM\nImage=album.img\nCdTextFile=" ORBX_TESTDATA_DIR "/libcdio/cdtext.cdt\n" +
                 at(3, kAlbumTracks),
             kWriter + "Medium=CD-ROM\nImage=plain.img\nCdTextFile=" + noTextFile + "\n" + at(4, kAlbumTracks),
             kWriter + "Medium=DVD+R\nImage=archival.img\nMediaManufacturer=MILLENIA\nMediaTypeId=001\n",
             kWriter + "Medium=CD-ROM\nImage=control.img\nCdTextFile=" + controlTextFile +
                 "\nTracks=1\n[Adapter0.Target6.Track1]\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n"}));
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
        const std::uint8_t filters[5] = {};
        ASSERT_TRUE(callSlot<bool>(manager, 3, static_cast<orbx::IFeedback*>(&silent), filters));
        std::uint32_t elapsed = 0;
        callSlot<std::int32_t>(manager, 13, &elapsed, static_cast<void*>(nullptr), static_cast<std::int32_t*>(nullptr));
        char why[512] = {};
        const enumtest::Module module;
        if (auto lastError = module.get<int(__cdecl*)(char*, int)>("VorSpti_GetLastError"))
            lastError(why, sizeof why);
        ASSERT_EQ(callSlot<std::int32_t>(manager, 18), 7) << why;
    }
    void TearDown() override
    {
        for (void* disc : discs)
            releaseSlot(disc);
        if (manager) {
            callSlot<bool>(manager, 3, static_cast<orbx::IFeedback*>(nullptr), static_cast<const std::uint8_t*>(nullptr));
            releaseSlot(manager);
        }
    }
    // The disc in drive i, attached; released at the end of the test.
    void* disc(std::int32_t i)
    {
        void* drive = callSlot<void*>(manager, 19, i);
        EXPECT_NE(drive, nullptr);
        if (!drive)
            return nullptr;
        void* reader = nullptr;
        EXPECT_TRUE(callSlot<bool>(drive, 2, std::int32_t(orbx::iid::CDReader), &reader));
        releaseSlot(drive);
        if (!reader)
            return nullptr;
        std::int32_t error = -1;
        void* made = callSlot<void*>(reader, 7, std::uint32_t(0), &error);
        releaseSlot(reader);
        EXPECT_EQ(error, 0);
        if (made)
            discs.push_back(made);
        return made;
    }
    std::wstring out(const char* name) const { return outFolder + L"\\" + std::wstring(name, name + std::strlen(name)); }

    enumtest::ScenarioFolder folder;
    enumtest::MachineSettings settings;
    orbxtest::OrbxDll dll;
    Silent silent;
    void* manager = nullptr;
    std::vector<void*> discs;
    std::wstring outFolder = disctest::windowsPathFromEnv("ORBX_DISC_REPORT_OUT");
};

TEST_F(DiscReportThroughTheDllPair, ReportsOfFiveDiscsForXmllint)
{
    ASSERT_FALSE(outFolder.empty()) << "ORBX_DISC_REPORT_OUT names the folder of the reports";
    struct Report {
        std::int32_t drive;
        std::uint32_t flags;
        const char* file;
    };
    const Report reports[] = {
        {0, 9, "joliet-flags9.xml"},   {1, 4, "dvd-r-flags4.xml"}, {2, 0, "cd-r-flags0.xml"},
        {3, 1, "album-flags1.xml"},    {4, 1, "no-text-flags1.xml"},
    };
    for (const Report& r : reports) {
        SCOPED_TRACE(r.file);
        void* d = disc(r.drive);
        ASSERT_NE(d, nullptr);
        const std::string report = orbxtest::takeNarrow(callSlot<void*>(d, kCreateXMLReport, r.flags));
        ASSERT_EQ(report.rfind("<orbx:disc ", 0), 0u) << report;
        ASSERT_TRUE(disctest::writeText(out(r.file), report));
    }
}

// A title's control characters, which XML 1.0 forbids even as references, are written out
// as \xNN; xmllint reads the report (check_disc_report.sh).
TEST_F(DiscReportThroughTheDllPair, ATitleWithControlCharactersForXmllint)
{
    ASSERT_FALSE(outFolder.empty()) << "ORBX_DISC_REPORT_OUT names the folder of the reports";
    void* d = disc(6);
    ASSERT_NE(d, nullptr);
    const std::string report = orbxtest::takeNarrow(callSlot<void*>(d, kCreateXMLReport, std::uint32_t(1)));
    EXPECT_NE(report.find("<title>\\x01Lied\\x1F</title>"), std::string::npos) << report;
    ASSERT_TRUE(disctest::writeText(out("control-text-flags1.xml"), report));
}

// The album's texts of every pack type as "Album Title = ..." and "Track 01 Title = ..."
// lines, block 0 always and block 1 where the ANSI code page reads its Latin-1 bytes as they
// are meant.
TEST_F(DiscReportThroughTheDllPair, TheAlbumsTextsForCdrskin)
{
    ASSERT_FALSE(outFolder.empty()) << "ORBX_DISC_REPORT_OUT names the folder of the texts";
    void* album = disc(3);
    ASSERT_NE(album, nullptr);
    void* texts = callSlot<void*>(album, kGetDiscInfo, kCdTextKind, std::int32_t(orbx::iid::CDText));
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(texts, kTextBlockCount), 2);
    EXPECT_EQ(callSlot<std::int32_t>(texts, kTextBlock), 1) << "the last block is selected";

    static const char* const kLabels[] = {"Title", "Performer", "Songwriter", "Composer", "Arranger", "Message"};
    const auto linesOf = [&](std::int32_t block) {
        callSlot<void>(texts, kSetTextBlock, block);
        std::string lines;
        std::string text;
        for (int p = 0; p < 6; ++p)
            if (wideText(callSlot<void*>(texts, kDiscText, std::int32_t(0x80 + p)), &text))
                lines += std::string("Album ") + kLabels[p] + " = " + text + "\n";
        for (std::int32_t t = 1; t <= 3; ++t) {
            for (int p = 0; p < 6; ++p) {
                if (!wideText(callSlot<void*>(texts, kTrackText, t, std::int32_t(0x80 + p)), &text))
                    continue;
                char label[32];
                std::snprintf(label, sizeof label, "Track %02d %s", t, kLabels[p]);
                lines += std::string(label) + " = " + text + "\n";
            }
        }
        return lines;
    };
    const std::string block0 = linesOf(0);
    EXPECT_NE(block0.find("Album Title = Joyful Nights\n"), std::string::npos) << block0;
    EXPECT_NE(block0.find("Album Performer = United Cat Orchestra\n"), std::string::npos);
    EXPECT_NE(block0.find("Track 01 Title = Song of Joy\n"), std::string::npos);
    EXPECT_NE(block0.find("Track 03 Title = Mee Owwww\n"), std::string::npos);
    ASSERT_TRUE(disctest::writeText(out("cdtext-block0.txt"), block0));
    if (GetACP() == 1252) {
        ASSERT_TRUE(disctest::writeText(out("cdtext-block1.txt"), linesOf(1)));
    }
    releaseSlot(texts);
}

// The maker's name decides alone: no BCA is asked of a DVD.
TEST_F(DiscReportThroughTheDllPair, AnArchivalDvdPlusRIsToldByItsMakerWithoutReadingTheBca)
{
    void* archival = disc(5);
    ASSERT_NE(archival, nullptr);
    EXPECT_TRUE(callSlot<bool>(archival, kIsArchivalMedia));
    const enumtest::Module module;
    const int entries = module.logCount(0, 5);
    ASSERT_GT(entries, 0);
    bool askedForManufacturer = false;
    for (int i = 0; i < entries; ++i) {
        vor_spti::LogEntry e{};
        module.get<int(__cdecl*)(int, int, int, void*)>("VorSpti_GetLogEntry")(0, 5, i, &e);
        if (e.opcode != 0xAD)
            continue;
        EXPECT_NE(e.cdb[7], 0x03) << "READ DISC STRUCTURE of the burst cutting area, entry " << i;
        askedForManufacturer = askedForManufacturer || e.cdb[7] == 0x11;
    }
    EXPECT_TRUE(askedForManufacturer) << "the ADIP information names the maker";
}

} // namespace
