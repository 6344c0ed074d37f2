// The disc object's report of media in a virtual writer: the parts that do not depend on the
// flags, each optional part from what the medium carries, and a disc object that was never
// refreshed (without data tracks, the quick detection finds every kind missing).
#include "VirtualDiscFixture.h"

#include "orbx/IString.h"
#include "tinyxml.h"

#include <string>
#include <vector>

namespace {

using disctest::Bytes;
using orbx::Ref;

// A capabilities page whose write-speed descriptors give these kB/s.
std::string page2A(const std::vector<std::uint16_t>& speeds)
{
    // The fixed part takes 32 bytes and each speed adds a descriptor of four. Three speeds make 44
    // bytes, so the length byte, which leaves out the first two, holds 42.
    Bytes page(32 + 4 * speeds.size(), 0);
    page[0] = 0x2A;
    page[1] = static_cast<std::uint8_t>(page.size() - 2);
    page[3] = 0x37;  // writes CD-R, CD-RW, DVD-R
    // Count and length get one byte each. The length is the tighter limit: 30 + 4 * n stays within
    // 255 only up to 56 speeds.
    page[31] = static_cast<std::uint8_t>(speeds.size());
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        // The speed goes high byte first into the last two bytes of its descriptor: 2816 is
        // 0x0B00, so the first descriptor gets 0x0B in byte 34 and 0x00 in byte 35.
        page[34 + 4 * i] = static_cast<std::uint8_t>(speeds[i] >> 8);
        page[35 + 4 * i] = static_cast<std::uint8_t>(speeds[i]);
    }
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "Page2A=";
    // Each byte becomes two hex digits and a space, so the line for three speeds begins "Page2A=2A
    // 2A 00 37 ". The line end added on return lets a caller append the next section directly.
    for (std::uint8_t b : page) {
        text += digits[b >> 4];
        text += digits[b & 15];
        text += ' ';
    }
    return text + "\n";
}

std::string reportOf(orbx::ICDR* disc, std::uint32_t flags)
{
    // adopt takes over the reference that CreateXMLReport hands out, so the string object is
    // released on return, after its text was copied. A null result becomes "(null)", which holds
    // no root element.
    const Ref<orbx::IString> text = Ref<orbx::IString>::adopt(disc->CreateXMLReport(flags));
    return text ? std::string(text->GetA()) : std::string("(null)");
}

// A report read back by TinyXML. The elements belong to the document and are valid only while this
// object lives. The lookups accept a missing element: without a root, child() gives null,
// attribute() "(none)" and children() an empty string.
struct Parsed {
    explicit Parsed(const std::string& text) { document.Parse(text.c_str()); }
    const TiXmlElement* root() const { return document.RootElement(); }
    const TiXmlElement* child(const char* name) const { return root() ? root()->FirstChildElement(name) : nullptr; }
    std::string attribute(const TiXmlElement* e, const char* name) const
    {
        const char* v = e ? e->Attribute(name) : nullptr;
        // "(none)" keeps a missing attribute apart from one that is there but empty.
        return v ? v : "(none)";
    }
    std::string children(const TiXmlElement* parent) const
    {
        std::string names;
        for (const TiXmlElement* e = parent ? parent->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
            names += std::string(names.empty() ? "" : " ") + e->Value();
        return names;
    }
    TiXmlDocument document;
};

class DiscReportOnDrive : public disctest::VirtualDisc {};

TEST_F(DiscReportOnDrive, WithoutFlagsTheDiscTheDriveAndItsSpeedsAndFlagBitsWithoutPartsChangeNothing)
{
    // The speeds are listed from the highest down, while the report is expected to give them from
    // the lowest up.
    open("Medium=CD-R\nStatus=appendable\nTracks=1\n" + page2A({2816, 1408, 704}) +
         "[T.Track1]\nSession=1\nStart=0\nSize=300\n");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    // Forgets the messages recorded so far, so that the check for silence further down concerns
    // the report alone.
    seen.all.clear();
    const std::string text = reportOf(disc.get(), 0);
    const Parsed report(text);
    ASSERT_NE(report.root(), nullptr) << text;
    EXPECT_EQ(report.children(report.root()), "session orbx:device-address orbx:drivespeeds");
    EXPECT_EQ(report.attribute(report.root(), "type"), "CD-R");
    EXPECT_EQ(report.attribute(report.root(), "blank"), "false");
    EXPECT_EQ(report.attribute(report.root(), "heuristically-blank"), "false");
    EXPECT_EQ(report.attribute(report.root(), "heuristically-blank-mode"), "detect");
    EXPECT_EQ(report.attribute(report.child("orbx:device-address"), "host"), "0");
    EXPECT_EQ(report.attribute(report.child("orbx:device-address"), "target"), "0");
    // For a CD, 1x is 176 kB/s here: 704, 1408 and 2816 divided by it give 4, 8 and 16, written
    // with one decimal.
    EXPECT_EQ(report.attribute(report.child("orbx:drivespeeds"), "speeds"), "4.0,8.0,16.0");
    EXPECT_EQ(text.rfind("<orbx:disc xmlns:orbx=\"http://schemas.vortanix.com/report/orbx\" type=", 0), 0u)
        << "no declaration; the namespace first";
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(seen.all.empty()) << "the report sends no message";
    // The optional parts hang on bits 1, 4 and 8. 0xFFFFFFF2 has every bit but these three set, so
    // even it must give the text of flags 0, byte for byte.
    for (std::uint32_t flags : {2u, 16u, 0x100u, 0xFFFFFFF2u})
        EXPECT_EQ(reportOf(disc.get(), flags), text) << flags;

    // The mode is set on the same disc object without refreshing it, so the next report has to
    // read it anew. Mode 2 turns both heuristic attributes round, from "false" and "detect".
    disc->SetHeuristicBlankMode(2);
    const Parsed forced(reportOf(disc.get(), 0));
    EXPECT_EQ(forced.attribute(forced.root(), "heuristically-blank"), "true");
    EXPECT_EQ(forced.attribute(forced.root(), "heuristically-blank-mode"), "set-blank");
}

// An image's file name and the attribute texts expected for it; a version of "(none)" means that
// the attribute must be absent, not empty.
struct ImageCase {
    const char* name;
    const char* image;
    const char *iso9660, *udf, *joliet, *version;
};

// One virtual disc per image: the drive keeps its image open until the next scenario.
class DiscReportOfImage : public disctest::VirtualDisc, public ::testing::WithParamInterface<ImageCase> {};

// The quick list's states and, from the disc's file-system analysis, the UDF revision, of
// images made by outside tools on a pressed CD; parts the medium does not carry are left out.
TEST_P(DiscReportOfImage, TheFilesystemsAndNoPartsTheMediumDoesNotCarry)
{
    const ImageCase& c = GetParam();
    const Bytes iso = disctest::readFile(disctest::windowsPathOf(std::string(ORBX_TESTDATA_DIR "/libcdio/") + c.image));
    ASSERT_FALSE(iso.empty());
    // The image has to be in the folder before open(), since from then on the drive keeps it open.
    bus.folder.write("t0.img", std::string(iso.begin(), iso.end()));
    // The track's size counts whole blocks of 2048 bytes; a remainder in the image's last block
    // would be dropped by the division.
    open("Medium=CD-ROM\nTracks=1\n[T.Track1]\nStart=0\nSize=" + std::to_string(iso.size() / 2048) +
             "\nType=data\nBlockSize=2048\n",
         "VIRTUAL CD");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    // Asks for all three optional parts at once, 13 in all, so that a part missing from the result
    // is missing because of the medium and not for want of its flag.
    const std::string text = reportOf(disc.get(), 1 | 4 | 8);
    const Parsed report(text);
    EXPECT_EQ(report.child("orbx:cdtext"), nullptr) << "no packs";
    EXPECT_EQ(report.child("orbx:manufacturer"), nullptr) << "a CD names no maker";
    const TiXmlElement* filesystem = report.child("orbx:filesystem");
    // All three elements stand even for a file system that is not there; only the state tells them
    // apart.
    EXPECT_EQ(report.children(filesystem), "orbx:iso9660 orbx:udf orbx:joliet") << text;
    EXPECT_EQ(report.attribute(filesystem->FirstChildElement("orbx:iso9660"), "state"), c.iso9660);
    EXPECT_EQ(report.attribute(filesystem->FirstChildElement("orbx:udf"), "state"), c.udf);
    EXPECT_EQ(report.attribute(filesystem->FirstChildElement("orbx:joliet"), "state"), c.joliet);
    EXPECT_EQ(report.attribute(filesystem->FirstChildElement("orbx:udf"), "version"), c.version);
}

// The version is the UDF revision in hex digits, 102 for 0x102. The second image is the one whose
// ISO 9660 state is "unknown" rather than "missing", although its UDF is present.
INSTANTIATE_TEST_SUITE_P(
    Images, DiscReportOfImage,
    ::testing::Values(ImageCase{"joliet", "joliet.iso", "present", "missing", "present", "(none)"},
                      ImageCase{"udf102", "udf102.iso", "unknown", "present", "missing", "102"},
                      ImageCase{"test_udf1", "test-udf1.iso", "present", "present", "present", "102"}),
    [](const ::testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

TEST_F(DiscReportOnDrive, TheSelectedCdTextBlockInUtf8)
{
    open("Medium=CD-ROM\nTracks=3\nCdTextFile=" ORBX_TESTDATA_DIR "/libcdio/cdtext.cdt\n"
         "[T.Track1]\nStart=0\nSize=300\nType=audio\nBlockSize=2352\n"
         "[T.Track2]\nStart=300\nSize=300\nType=audio\nBlockSize=2352\n"
         "[T.Track3]\nStart=600\nSize=300\nType=audio\nBlockSize=2352\n",
         "VIRTUAL CD");
    auto cd = create(0);
    ASSERT_TRUE(cd);
    // No block is selected by the test, so the report uses the one that the CD-Text object starts
    // with; the German title below shows which.
    const std::string text = reportOf(cd.get(), 1);
    const Parsed album(text);
    const TiXmlElement* cdtext = album.child("orbx:cdtext");
    ASSERT_NE(cdtext, nullptr) << text;
    EXPECT_EQ(album.children(cdtext), "orbx:cdtext-disc orbx:cdtext-track orbx:cdtext-track orbx:cdtext-track");
    const TiXmlElement* disc = cdtext->FirstChildElement("orbx:cdtext-disc");
    // The children follow the pack types from 0x80 to 0x85, and their names are compared exactly
    // as the report spells them.
    EXPECT_EQ(album.children(disc), "title perfomer songwriter composer arranger message");
    // The literal is split after \xA4 because a hex escape takes in every hex digit that follows,
    // and the "c" of "chte" is one. C3 A4 are the two UTF-8 bytes of the a with diaeresis.
    EXPECT_STREQ(disc->FirstChildElement("title")->GetText(), "Freudvolle N\xC3\xA4" "chte") << "UTF-8 of the last block";
    EXPECT_STREQ(disc->NextSiblingElement()->FirstChildElement("title")->GetText(), "Lied der Freude");
}

TEST_F(DiscReportOnDrive, ADiscNeverRefreshedGivesItsRootAndTheDrivesAddress)
{
    open("Medium=none\n");
    auto disc = create(1);
    ASSERT_TRUE(disc);
    // The case depends on this state: an attached disc would bring a type, sessions and speeds
    // into the report.
    ASSERT_FALSE(disc->IsPseudoAttached());
    // Every flag is set, yet the CD-Text and manufacturer parts leave no trace; only the
    // file-system part stands without a medium. Comparing the whole text also fixes the tabs, the
    // space before "/>" and the final line end.
    const std::string text = reportOf(disc.get(), 0xFFFFFFFFu);
    EXPECT_EQ(text, "<orbx:disc xmlns:orbx=\"http://schemas.vortanix.com/report/orbx\">\n"
                    "\t<orbx:device-address host=\"0\" target=\"0\" />\n"
                    "\t<orbx:filesystem>\n"
                    "\t\t<orbx:iso9660 state=\"missing\" />\n"
                    "\t\t<orbx:udf state=\"missing\" />\n"
                    "\t\t<orbx:joliet state=\"missing\" />\n"
                    "\t</orbx:filesystem>\n"
                    "</orbx:disc>\n");
}

// A bootable image of genisoimage: the report's boot-image part, from the disc's file-system
// analysis, for dumpet to judge on Linux.
class DiscReportOfBootImagePair : public disctest::VirtualDisc {};

TEST_F(DiscReportOfBootImagePair, WritesTheReport)
{
    const std::wstring out = disctest::windowsPathFromEnv("ORBX_DISC_BOOT_OUT");
    // Checked first, so that a run without the setting stops before a virtual disc is set up.
    ASSERT_FALSE(out.empty()) << "ORBX_DISC_BOOT_OUT names the report file";
    const Bytes iso = disctest::readFile(disctest::windowsPathOf(ORBX_DISC_BOOT_ISO));
    ASSERT_FALSE(iso.empty()) << "genisoimage made no bootable image";
    bus.folder.write("t0.img", std::string(iso.begin(), iso.end()));
    open("Medium=CD-ROM\nTracks=1\n[T.Track1]\nStart=0\nSize=" + std::to_string(iso.size() / 2048) +
             "\nType=data\nBlockSize=2048\n",
         "VIRTUAL CD");
    auto disc = create(0);
    ASSERT_TRUE(disc);
    const std::string text = reportOf(disc.get(), 8);
    const Parsed report(text);
    const TiXmlElement* filesystem = report.child("orbx:filesystem");
    ASSERT_NE(filesystem, nullptr) << text;
    // Tested apart from the list below: without a boot image the case stops here and shows the
    // whole report.
    ASSERT_NE(filesystem->FirstChildElement("orbx:eltorito"), nullptr) << text;
    // The boot image comes after the quick list's kinds. A wrong order fails the test but does not
    // stop it, so the report is still written for the Linux half.
    EXPECT_EQ(report.children(filesystem), "orbx:iso9660 orbx:udf orbx:joliet orbx:eltorito");
    ASSERT_TRUE(disctest::writeText(out, text));
}

} // namespace
