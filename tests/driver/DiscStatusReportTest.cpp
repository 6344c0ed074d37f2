// The "orbx:disc" element written from a session/track model of the test's own: attribute
// order and values, the size text, the clamped block counts and the session children; the
// pair prints it for xmllint to judge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/MessageXml.h"
#include "driver/DiscStatusReport.h"
#include "tests/driver/FakeSessionTrackModel.h"
#include "tinyxml.h"

namespace {

using drivertest::FakeSessionTrackModel;

// The printer lives only inside this function and owns the buffer CStr() points to, so the text is
// returned as a std::string copy made before the printer is destroyed.
std::string printed(const TiXmlElement& element)
{
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    element.Accept(&printer);
    return printer.CStr();
}

// Turns a missing attribute into the text "(none)", so a table row can expect absence with the
// same string comparison it uses for a value.
const char* attribute(const TiXmlElement& element, const char* name)
{
    const char* value = element.Attribute(name);
    return value ? value : "(none)";
}

// The disc shared by three of the tests. The capacity is picked for its size text: at 2048 bytes a
// block, 359844 / 512 = 702.82 MB.
FakeSessionTrackModel twoSessionCd()
{
    FakeSessionTrackModel m;
    m.discType = 1;  // CD-R
    m.finalized = true;
    m.remaining = 1000;
    m.usable = 1000;
    m.capacity = 359844;
    // The session's first number comes out as the lead-in length. In a track row the first value
    // is the number, the third the start, the fifth the link and the last the type code: 1 prints
    // as mode1, 2 as mode2 and 3 as audio.
    FakeSessionTrackModel::Session first{6750, 6750, {{1, 150, 0, 20000, 2, 4, 1}, {2, 150, 20152, 5000, 2, 0, 3}}};
    FakeSessionTrackModel::Session second{4500, 6750, {{3, 150, 47000, 800, 0, 4, 2}}};
    m.sessions = {first, second};
    return m;
}

TEST(DiscStatusReport, AttributesInTheTablesOrderAndTheSessionTree)
{
    FakeSessionTrackModel m = twoSessionCd();
    // The placeholder name shows that WriteDiscStatusReport renames the element it is given.
    TiXmlElement disc("x");
    WriteDiscStatusReport(disc, &m);
    EXPECT_STREQ(disc.Value(), "orbx:disc");
    std::string order;
    // TinyXML keeps attributes in the order they were added, so this walk records the writing
    // order. Each name is followed by a space, hence the trailing one in the expected text.
    for (const TiXmlAttribute* a = disc.FirstAttribute(); a; a = a->Next())
        order += std::string(a->Name()) + " ";
    EXPECT_EQ(order, "xmlns:orbx type state blank eraseable rewriteable unrecorded-blocks writeable-blocks "
                     "total-blocks total-size ");
    EXPECT_STREQ(attribute(disc, "xmlns:orbx"), orbx::kDiscReportNamespace);
    // Compares just the last 12 characters, the length of "/report/orbx". A namespace shorter than
    // that would make substr throw.
    EXPECT_EQ(std::string(orbx::kDiscReportNamespace).substr(std::string(orbx::kDiscReportNamespace).size() - 12),
              "/report/orbx");
    EXPECT_STREQ(attribute(disc, "type"), "CD-R");
    EXPECT_STREQ(attribute(disc, "state"), "finalized");
    EXPECT_STREQ(attribute(disc, "blank"), "false");
    // This flag is written as 0 or 1, while blank and eraseable use the words true and false.
    EXPECT_STREQ(attribute(disc, "rewriteable"), "0");
    EXPECT_STREQ(attribute(disc, "total-size"), "702.82 MB");

    const TiXmlElement* session = disc.FirstChildElement("session");
    ASSERT_NE(session, nullptr);
    // From here the walk goes sibling by sibling, so it also fixes the order: lead-in, tracks,
    // lead-out.
    const TiXmlElement* child = session->FirstChildElement();
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->Value(), "leadin");
    EXPECT_STREQ(attribute(*child, "length"), "6750");
    child = child->NextSiblingElement();
    EXPECT_STREQ(child->Value(), "track");
    EXPECT_STREQ(attribute(*child, "number"), "1");
    EXPECT_STREQ(attribute(*child, "link"), "2");
    EXPECT_STREQ(attribute(*child, "type"), "mode1");
    child = child->NextSiblingElement();
    EXPECT_STREQ(attribute(*child, "type"), "audio");
    EXPECT_STREQ(attribute(*child, "start"), "20152");
    child = child->NextSiblingElement();
    EXPECT_STREQ(child->Value(), "leadout");
    const TiXmlElement* secondSession = session->NextSiblingElement("session");
    ASSERT_NE(secondSession, nullptr);
    const TiXmlElement* third = secondSession->FirstChildElement("track");
    EXPECT_STREQ(attribute(*third, "number"), "3");
    EXPECT_STREQ(attribute(*third, "type"), "mode2");
    EXPECT_STREQ(attribute(*secondSession->FirstChildElement("leadin"), "length"), "4500");
    EXPECT_EQ(secondSession->NextSiblingElement("session"), nullptr);
}

TEST(DiscStatusReport, SizesAndBlockCountsAtTheirEdges)
{
    // The counts are 64-bit so that a row can hold a total beyond 32 bits.
    struct Case {
        std::int64_t total, remaining, usable;
        const char *totalBlocks, *size, *unrecorded, *writeable;
    };
    // Sizes are blocks / 512 in MB, and in GB after a further / 1024 once above 1000 MB: 2295104 /
    // 512 = 4482.6 MB = 4.38 GB. A zero total leaves the size attribute out, and negative counts
    // print as 0. In the last row the block count keeps the low 32 bits, 1, while the size uses
    // the full value.
    const Case cases[] = {
        {2295104, 2295104, 2295104, "2295104", "4.38 GB", "2295104", "2295104"},  // 4482.6 MB
        {512000, 10, 10, "512000", "1000.00 MB", "10", "10"},                       // exactly 1000: still MB
        {0, 0, 0, "0", "(none)", "0", "0"},
        {1000, -5, -1, "1000", "1.95 MB", "0", "0"},
        {0x100000001LL, 1, 1, "1", "8192.00 GB", "1", "1"},  // the low 32 bits, the size of all
    };
    for (const Case& c : cases) {
        // A fresh model and element for each row keep one row's attributes from satisfying the
        // next row's checks.
        FakeSessionTrackModel m;
        m.discType = 6;
        m.empty = true;
        m.erasable = true;
        m.rewritable = true;
        m.capacity = c.total;
        m.remaining = c.remaining;
        m.usable = c.usable;
        TiXmlElement disc("x");
        WriteDiscStatusReport(disc, &m);
        EXPECT_STREQ(attribute(disc, "total-blocks"), c.totalBlocks) << c.total;
        EXPECT_STREQ(attribute(disc, "total-size"), c.size) << c.total;
        EXPECT_STREQ(attribute(disc, "unrecorded-blocks"), c.unrecorded) << c.total;
        EXPECT_STREQ(attribute(disc, "writeable-blocks"), c.writeable) << c.total;
        EXPECT_STREQ(attribute(disc, "blank"), "true");
        EXPECT_STREQ(attribute(disc, "eraseable"), "true");
        EXPECT_STREQ(attribute(disc, "rewriteable"), "1");
        EXPECT_STREQ(attribute(disc, "state"), "open");
        EXPECT_STREQ(attribute(disc, "type"), "DVD+R");
        EXPECT_EQ(disc.FirstChildElement("session"), nullptr) << "a disc without sessions has none";
    }
}

TEST(DiscStatusReport, UnknownTypesByName)
{
    FakeSessionTrackModel m = twoSessionCd();
    // A disc type code without a name gives upper-case UNKNOWN, whereas an unnamed track type
    // gives lower-case unknown.
    m.discType = 25;
    m.sessions[0].tracks[0].type = 4;
    TiXmlElement disc("x");
    WriteDiscStatusReport(disc, &m);
    EXPECT_STREQ(attribute(disc, "type"), "UNKNOWN");
    EXPECT_STREQ(attribute(*disc.FirstChildElement("session")->FirstChildElement("track"), "type"), "unknown");
}

// Wine half of the xmllint pair: the element of a two-session CD printed as a document.
TEST(DiscStatusReportPair, WritesTheReportThatXmllintReads)
{
    const char* out = std::getenv("ORBX_DISC_REPORT_OUT");
    // Stops the test here when the variable is unset, before the null pointer could reach the file
    // stream.
    ASSERT_NE(out, nullptr) << "run through the CTest pair";
    FakeSessionTrackModel m = twoSessionCd();
    TiXmlElement disc("x");
    WriteDiscStatusReport(disc, &m);
    // Binary mode keeps the printer's "\n" from becoming "\r\n" on Windows. The stream is a
    // temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(out, std::ios::binary) << printed(disc);
}

} // namespace
