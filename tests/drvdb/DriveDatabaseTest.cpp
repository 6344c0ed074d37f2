// The drive database in its two forms, read from files and keys made in the prefix.
#include "tests/drvdb/DrvdbTestSupport.h"

#include "drvdb/CError.h"
#include "drvdb/CXMLError.h"
#include "drvdb/CXMLQuery.h"
#include "drvdb/DatabaseText.h"
#include "drvdb/DriverDatabase.h"
#include "drvdb/IBlockedDrivesList.h"
#include "drvdb/IFallbacks.h"
#include "drvdb/IPropertyEnum.h"
#include "tavu/utfConversion.h"

#include "tinyxml.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace drvdbtest {
namespace {

using drvdb::CError;
using drvdb::ErrorCode;
using drvdb::IMapping;
using drvdb::IQuery;
using drvdb::MappingKind;

// Queries are given up through release() and not deleted, so the smart pointer needs its own
// deleter. std::unique_ptr skips the deleter for a null pointer, so release() is not called on
// one.
struct ReleaseQuery {
    void operator()(IQuery* q) const { q->release(); }
};
struct ReleaseMapping {
    void operator()(IMapping* m) const { m->release(); }
};
using Query = std::unique_ptr<IQuery, ReleaseQuery>;
using Mapping = std::unique_ptr<IMapping, ReleaseMapping>;

// The returned Query owns the result. In a chained call such as open(url)->getRevision() it is a
// temporary that lives to the end of the full expression, which is long enough for the call but
// not for a pointer kept from it.
Query open(const std::string& url) { return Query(drvdb::CreateDriverDatabaseQuery(url)); }

// The code of the error that opening url throws, or none when it opens.
std::optional<ErrorCode> openError(const std::string& url, std::int32_t* osError = nullptr)
{
    try {
        // The query is a temporary and is released on this same line, so a successful open leaves
        // nothing held when the function goes on to return nullopt.
        open(url);
    } catch (const CError& e) {
        // osError is written only when a CError was caught and the caller passed a pointer. After
        // a successful open the caller's variable keeps its earlier value.
        if (osError)
            *osError = e.osError();
        return e.code();
    }
    return std::nullopt;
}

std::string propertyOf(IMapping& m, const char* discType, const char* id)
{
    std::string value;
    return m.findProperty(discType, id, &value) ? value : "<none>";
}

// Collects the includes by index from 0 to getIncludeCount() - 1. The order is kept because it
// decides which include wins when mappings are resolved.
std::vector<std::string> includesOf(IMapping& m)
{
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < m.getIncludeCount(); ++i)
        ids.push_back(m.getInclude(i));
    return ids;
}

TEST(DriveDatabaseErrors, FilesThatAreNoUsableDatabase)
{
    TempFolder folder;
    // A valid database padded with a comment to exactly size bytes.
    auto padded = [](std::size_t size) {
        // The head is a complete database followed by an opened comment, and the filler is a run
        // of "x", which cannot form the "--" that would end the comment early. The requested size
        // must be at least head plus tail, because the subtraction is unsigned and would wrap
        // below that.
        std::string head = databaseText("min-read-version=\"1\" revision=\"3\"", "") + "<!--";
        std::string tail = "-->";
        return head + std::string(size - head.size() - tail.size(), 'x') + tail;
    };
    // An empty code means that the file has to open. The two padded files stand on either side of
    // the size limit: 16 * 1024 * 1024 = 16777216 bytes still open, and one byte more gives
    // BadContent. A missing or non-numeric revision, a missing min-read-version, another root
    // element and an empty file all give NotADatabase, while a min-read-version of 2 has a code of
    // its own.
    struct Case {
        const char* name;
        std::string content;
        std::optional<ErrorCode> code;
    } cases[] = {
        {"newer.xml", databaseText("min-read-version=\"2\" revision=\"1\"", ""), ErrorCode::NewerReader},
        {"norevision.xml", databaseText("min-read-version=\"1\"", ""), ErrorCode::NotADatabase},
        {"nominread.xml", databaseText("revision=\"4\"", ""), ErrorCode::NotADatabase},
        {"textrevision.xml", databaseText("min-read-version=\"1\" revision=\"new\"", ""), ErrorCode::NotADatabase},
        {"otherroot.xml", "<database min-read-version=\"1\" revision=\"1\"/>", ErrorCode::NotADatabase},
        {"empty.xml", "", ErrorCode::NotADatabase},
        {"over.xml", padded(16 * 1024 * 1024 + 1), ErrorCode::BadContent},
        {"limit.xml", padded(16 * 1024 * 1024), std::nullopt},
        {"fine.xml", databaseText("min-read-version=\"1\" revision=\"1\"", ""), std::nullopt},
    };
    for (const Case& c : cases) {
        folder.write(c.name, c.content);
        EXPECT_EQ(openError(folder.url(c.name)), c.code) << c.name;
    }

    // Starts at 0 so that the comparison below proves that the error carried the system's code. A
    // file that does not exist is a System error, unlike the content errors above.
    std::int32_t osError = 0;
    EXPECT_EQ(openError(folder.url("missing.xml"), &osError), ErrorCode::System);
    EXPECT_EQ(osError, ERROR_FILE_NOT_FOUND);
    // A URL of a scheme that names neither a file nor a key is refused as BadContent, not reported
    // as a System error.
    EXPECT_EQ(openError("http://example.org/driverdatabase.xml"), ErrorCode::BadContent);
}

TEST(DriveDatabaseErrors, ASyntaxErrorGivesItsRowAndColumn)
{
    TempFolder folder;
    // The text is written out here in full because the expected position depends on its line
    // breaks. The wrong end tag stands on the third line after two spaces, so with rows and
    // columns counted from 1 it begins at row 3, column 3.
    folder.write("broken.xml", "<driver-database min-read-version=\"1\" revision=\"1\">\n  <mappings>\n  </mapings>\n");
    try {
        open(folder.url("broken.xml"));
        // Reached only if the open did not throw. FAIL() leaves the test at once. An exception of
        // another type is not caught below and fails the test as well.
        FAIL() << "a broken file opened";
    } catch (const drvdb::CXMLError& e) {
        EXPECT_EQ(e.code(), ErrorCode::XmlSyntax);
        EXPECT_EQ(e.row(), 3);
        EXPECT_EQ(e.column(), 3);
        EXPECT_FALSE(e.description().empty());
    }
}

// The text of a database ends where its size says, whatever its buffer holds after it: a
// text cut inside a UTF-8 sequence is not completed by the bytes behind its end.
TEST(DriveDatabaseErrors, ATextCutInsideAUtf8SequenceEndsThere)
{
    // One sequence each of two, three and four bytes, so the cut leaves one, two or three
    // continuation bytes missing.
    for (const char* sequence : {"\xC9\x80", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        const std::string lead(sequence, 1);
        // The text in front of the sequence is plain ASCII, so the search for the lead byte below
        // finds the sequence itself. With the cut one byte further on, the string ends in the lone
        // lead byte, and the terminator that resize writes takes the place of the second byte.
        std::string text = "<?xml version=\"1.0\"?><driver-database min-read-version=\"1\" revision=\"1\"><x>" +
                           std::string(sequence) +
                           "</x></driver-database>";
        // Cut right after the lead byte; shrinking keeps the buffer, so the rest of the
        // document still lies behind the terminator.
        text.resize(text.find(lead) + 1);
        // The result goes into a Query so that it would be released if no error came. The lead
        // byte is printed through uint8_t because a signed char would show 0xC9 as -55 instead of
        // 201.
        EXPECT_THROW(Query(drvdb::CXMLQuery::fromText(text)), drvdb::CXMLError) << "lead byte " << int(std::uint8_t(lead[0]));
    }
}

TEST(DriveDatabaseErrors, RegistryLocatorsAndTheirVersionValue)
{
    // The three keys differ in their DriverVersion alone: text holds the digit 5 as a string, good
    // holds it as a number, and missing gets no such value.
    TempKey text, missing, good;
    text.setText("", "DriverVersion", "5");
    good.setNumber("", "DriverVersion", 5);
    // A locator that cannot name a database key is BadContent: a root that is not accepted, or a
    // root with no key below it. A well-formed locator whose key or DriverVersion value is not
    // there is a System error. A DriverVersion of the wrong value type is BadContent again, even
    // though its text reads as a number.
    struct Case {
        std::string url;
        std::optional<ErrorCode> code;
    } cases[] = {
        {"reg:///HKEY_CLASSES_ROOT/x", ErrorCode::BadContent},
        {"reg:///HKEY_USERS/.DEFAULT", ErrorCode::BadContent},
        {"reg:///HKEY_CURRENT_USER", ErrorCode::BadContent},
        {"reg:///HKEY_CURRENT_USER/Software/orbx-tests/no-such-key", ErrorCode::System},
        {text.url(), ErrorCode::BadContent},
        {missing.url(), ErrorCode::System},
        {good.url(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openError(c.url), c.code) << c.url;
}

TEST(DriveDatabaseFiles, PathsOfEveryLengthAndAlphabet)
{
    const std::string content = databaseText("min-read-version=\"1\" revision=\"9\"", "");
    // The folder name holds "é" and "€" in UTF-8, characters of two and three bytes, which have to
    // survive the way from path to URL and back to a wide file name.
    TempFolder plain("orbx_drvdb_\xC3\xA9t\xC3\xA9_\xE2\x82\xAC");
    plain.write("driverdatabase.xml", content);
    EXPECT_EQ(open(plain.url("driverdatabase.xml"))->getRevision(), 9);

    // Below the temporary folder, a path of well over 240 characters (the files are opened
    // in their long form from there on).
    TempFolder deep;
    std::string path = deep.path();
    // Each pass adds a backslash and 60 letters, 61 characters, and creates that one level, since
    // CreateDirectoryW does not make missing parents. From a start of 50 characters the path grows
    // to 111, 172, 233, 294 and 355, and the loop ends. The "\\?\" prefix is needed because the
    // later levels exceed the ordinary path limit of Windows.
    while (path.size() < 300) {
        path += "\\" + std::string(60, 'd');
        ASSERT_TRUE(CreateDirectoryW(tavu::utf8ToWstring("\\\\?\\" + path).c_str(), nullptr)) << path;
    }
    // The file is written through the prefixed path, but the URL below is made from the path
    // without the prefix, so opening has to find the long form by itself.
    ASSERT_TRUE(writeFile("\\\\?\\" + path + "\\driverdatabase.xml", content));
    EXPECT_EQ(open(drvdb::pathToFileUrl(path + "\\driverdatabase.xml"))->getRevision(), 9);
}

TEST(DriveDatabaseFiles, TheDefaultLocationsLieInTheApplicationDataFolders)
{
    // The enumeration is given up through destroy(), hence the deleter. It starts in front of the
    // first entry: current() is null until next() has returned true, and next() goes on returning
    // false after the end.
    std::unique_ptr<drvdb::IStringEnum, void (*)(drvdb::IStringEnum*)> urls(drvdb::FindDriverDatabaseFiles(),
                                                                            [](drvdb::IStringEnum* e) { e->destroy(); });
    std::vector<std::string> found;
    EXPECT_EQ(urls->current(), nullptr);
    while (urls->next())
        found.push_back(urls->current());
    EXPECT_FALSE(urls->next());
    // Stops the test here if the count differs, since found[0] and found[1] are read below.
    ASSERT_EQ(found.size(), 2u);
    const std::string tail = "/vortanix/drivers/driverdatabase.xml";
    for (const std::string& url : found) {
        // rfind with a start of 0 can match only at the very beginning, which makes this a prefix
        // test that does not search the rest of the URL.
        EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - tail.size()), tail) << url;
    }
    EXPECT_NE(found[0], found[1]);
}

// The text is a raw string, so "IDE\\CDROMBAD.*" really holds two backslashes, as a regular
// expression needs to match one. The repeated entries are deliberate: a second ignorelist, two
// ModeSense properties with different values and two fallback rules for the same value show which
// one counts. One id also occurs in two kinds of mappings.
const char kDatabase[] = R"(
  <ignorelist>
    <ignore type="PNP/REGEX" pnpid="IDE\\CDROMBAD.*" descr="Firmware Too Old"/>
    <ignore type="pnp/exact" pnpid="X"/>
  </ignorelist>
  <ignorelist><ignore type="pnp/regex" pnpid="second list"/></ignorelist>
  <mappings type="device">
    <mapping id="VENDOR  MODEL 1">
      <p id="ModeSense" value="1"/>
      <p id="ModeSense" value="2"/>
      <p id="Read" dt="CD-RW" value="4"/>
      <p id="NoValue"/>
      <include-mapping srcid="CLASS A"/>
      <include-mapping srcid="CLASS B"/>
    </mapping>
  </mappings>
  <mappings type="devicevendor">
    <mapping id="VENDOR"><p id="Vendor" value="yes"/></mapping>
  </mappings>
  <mappings type="deviceclass">
    <mapping id="VENDOR  MODEL 1"><p id="Class" value="same id, other kind"/></mapping>
  </mappings>
  <fallbacks>
    <fallback p-id="ModeSense" p-value="2" fallback="1"/>
    <fallback p-id="ModeSense" p-value="2" fallback="9"/>
    <fallback p-dt="CD-R" p-id="ModeSense" p-value="2" fallback="0"/>
    <fallback p-id="Broken" p-value="x" fallback="1"/>
  </fallbacks>
)";

TEST(DriveDatabaseXml, HeaderBlockedDrivesMappingsAndReports)
{
    TempFolder folder;
    folder.write("db.xml", databaseText("min-read-version=\"1\" revision=\"12\" patch-id=\"p7\" "
                                        "modified-date=\"2008-02-29 13:05\"",
                                        kDatabase));
    Query q = open(folder.url("db.xml"));
    EXPECT_EQ(q->getRevision(), 12);
    EXPECT_EQ(q->getPatchId(), "p7");
    EXPECT_EQ(q->getModifiedDateText(), "2008-02-29 13:05");
    // The date is taken as UTC: 2008-02-29 begins at 1204243200, and 13:05 adds 47100 seconds,
    // which gives 1204290300. The day exists only because 2008 is a leap year.
    EXPECT_EQ(q->getModifiedTime(), 1204290300);

    drvdb::IBlockedDrivesList* blocked = q->getBlockedDrives();
    ASSERT_NE(blocked, nullptr);
    // The database text has three ignore entries, but the one in the second ignorelist is not
    // counted.
    ASSERT_EQ(blocked->getCount(), 2);
    // Type and PnP id come back in lower case, while the description keeps its case. An entry
    // without descr has an empty description, and the index equal to the count gives null.
    EXPECT_EQ(blocked->getEntry(0)->type, "pnp/regex");
    EXPECT_EQ(blocked->getEntry(0)->pnpId, "ide\\\\cdrombad.*");
    EXPECT_EQ(blocked->getEntry(0)->description, "Firmware Too Old");
    EXPECT_EQ(blocked->getEntry(1)->description, "");
    EXPECT_EQ(blocked->getEntry(2), nullptr);

    TiXmlElement report("report");
    Mapping m(q->queryMapping("VENDOR  MODEL 1", MappingKind::Device, &report));
    EXPECT_EQ(m->getKind(), MappingKind::Device);
    // ModeSense is given as 1 and then as 2, and the later value is kept. Null and the empty
    // string both mean "no disc type". Read was given for CD-RW, so it is not found without that
    // type, and a property element with no value attribute counts as absent.
    EXPECT_EQ(propertyOf(*m, nullptr, "ModeSense"), "2");
    EXPECT_EQ(propertyOf(*m, "", "ModeSense"), "2");
    EXPECT_EQ(propertyOf(*m, "CD-RW", "Read"), "4");
    EXPECT_EQ(propertyOf(*m, nullptr, "Read"), "<none>");
    EXPECT_EQ(propertyOf(*m, nullptr, "NoValue"), "<none>");
    EXPECT_EQ(includesOf(*m), (std::vector<std::string>{"CLASS A", "CLASS B"}));

    // The query writes two elements into the report: querymapping with the outcome and the id, and
    // xmlmapping with the includes in the order of the file.
    const TiXmlElement* found = report.FirstChildElement("querymapping");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Attribute("mappingfound"), "true");
    EXPECT_STREQ(found->Attribute("name"), "VENDOR  MODEL 1");
    const TiXmlElement* xml = report.FirstChildElement("xmlmapping");
    ASSERT_NE(xml, nullptr);
    const TiXmlElement* include = xml->FirstChildElement("include-mapping");
    ASSERT_NE(include, nullptr);
    EXPECT_STREQ(include->Attribute("name"), "CLASS A");
    EXPECT_STREQ(include->NextSiblingElement("include-mapping")->Attribute("name"), "CLASS B");

    // Kinds look in their own lists, and ids compare exactly.
    Mapping byClass(q->queryMapping("VENDOR  MODEL 1", MappingKind::DeviceClass, nullptr));
    EXPECT_EQ(propertyOf(*byClass, nullptr, "Class"), "same id, other kind");
    Mapping vendor(q->queryMapping("VENDOR", MappingKind::DeviceVendor, nullptr));
    EXPECT_EQ(propertyOf(*vendor, nullptr, "Vendor"), "yes");
    // One report collects the three failing queries, which differ from existing entries in case,
    // in kind and in length. The checks after the loop read the first of its querymapping
    // elements, which says "false" and carries no name.
    TiXmlElement missing("report");
    for (auto [id, kind] : {std::pair{"vendor", MappingKind::DeviceVendor}, std::pair{"VENDOR", MappingKind::Device},
                            std::pair{"VENDOR  MODEL", MappingKind::Device}}) {
        try {
            q->queryMapping(id, kind, &missing);
            ADD_FAILURE() << id << " found";
        } catch (const CError& e) {
            EXPECT_EQ(e.code(), ErrorCode::NoSuchMapping) << id;
        }
    }
    EXPECT_STREQ(missing.FirstChildElement("querymapping")->Attribute("mappingfound"), "false");
    EXPECT_EQ(missing.FirstChildElement("querymapping")->Attribute("name"), nullptr);
}

TEST(DriveDatabaseXml, ModifiedDatesThatDoNotParseAreDropped)
{
    TempFolder folder;
    // These are a day and a month that do not exist, a date without a time, a text that is no
    // date, and the hour 24. A bad date does not stop the database from opening; its text and its
    // time are both dropped, to "" and 0.
    for (const char* date : {"2008-02-30 10:00", "2008-13-01 10:00", "2008-01-01", "yesterday", "2008-01-01 24:00"}) {
        folder.write("db.xml", databaseText(std::string("min-read-version=\"1\" revision=\"1\" modified-date=\"") + date +
                                                "\"",
                                            ""));
        Query q = open(folder.url("db.xml"));
        EXPECT_EQ(q->getModifiedDateText(), "") << date;
        EXPECT_EQ(q->getModifiedTime(), 0) << date;
    }
}

TEST(DriveDatabaseXml, FallbackRulesMatchTheirValueExactly)
{
    TempFolder folder;
    folder.write("db.xml", databaseText("min-read-version=\"1\" revision=\"1\"", kDatabase));
    Query q = open(folder.url("db.xml"));
    std::unique_ptr<drvdb::IFallbacks, void (*)(drvdb::IFallbacks*)> rules(q->getFallbacks(),
                                                                           [](drvdb::IFallbacks* r) { r->release(); });
    // A rule applies to exactly one disc type, id and value. 2.5 is not cut down to 2, CD-RW does
    // not fall back to the rule without a disc type, and ids compare with their case. The rule for
    // "Broken" has no numeric value and is dropped, so a lookup with 0 must not hit it. Of two
    // equal rules the first counts, the opposite of repeated properties.
    struct Case {
        const char* discType;
        const char* id;
        double value;
        std::optional<double> fallback;
    } cases[] = {
        {nullptr, "ModeSense", 2.0, 1.0},  // the first of two rules
        {"", "ModeSense", 2.0, 1.0},
        {nullptr, "ModeSense", 2.5, std::nullopt},
        {"CD-R", "ModeSense", 2.0, 0.0},
        {"CD-RW", "ModeSense", 2.0, std::nullopt},
        {nullptr, "modesense", 2.0, std::nullopt},
        {nullptr, "Broken", 0.0, std::nullopt},
    };
    for (const Case& c : cases) {
        // The number is compared only when lookup returned true. Wrapping it in an optional keeps
        // a fallback of 0, as for CD-R, apart from no fallback.
        double fallback = -1;
        const bool found = rules->lookup(c.discType, c.id, c.value, &fallback);
        EXPECT_EQ(found ? std::optional<double>(fallback) : std::nullopt, c.fallback)
            << (c.discType ? c.discType : "-") << " " << c.id << " " << c.value;
    }
}

TEST(DriveDatabaseXml, PropertyNumbers)
{
    TempFolder folder;
    std::string body = "<mappings type=\"device\"><mapping id=\"M\">";
    // The values run parallel to cases below, where an empty pair means that neither conversion
    // succeeds. 99999999999 is above the 32-bit maximum of 2147483647 and so is a double only, as
    // is 1.5. An exponent, a leading space, a hexadecimal form and an empty text are refused by
    // both.
    const char* values[] = {"7", "-3", "1.5", "", "1e3", "99999999999", " 4", "0x10"};
    for (std::size_t i = 0; i < std::size(values); ++i)
        body += "<p id=\"v" + std::to_string(i) + "\" value=\"" + values[i] + "\"/>";
    body += "</mapping></mappings>";
    folder.write("db.xml", databaseText("min-read-version=\"1\" revision=\"1\"", body));
    // The query is a temporary and is released at the end of this line, while the mapping is read
    // further on. A mapping therefore has to stay usable after its caller has given up the query.
    Mapping m(open(folder.url("db.xml"))->queryMapping("M", MappingKind::Device, nullptr));
    struct Case {
        std::optional<std::int32_t> asInt;
        std::optional<double> asDouble;
    } cases[] = {{7, 7.0}, {-3, -3.0}, {std::nullopt, 1.5}, {}, {}, {std::nullopt, 99999999999.0}, {}, {}};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const std::string id = "v" + std::to_string(i);
        std::int32_t n = 0;
        double d = 0;
        EXPECT_EQ(m->getPropertyInt(nullptr, id.c_str(), &n) ? std::optional<std::int32_t>(n) : std::nullopt,
                  cases[i].asInt)
            << values[i];
        EXPECT_EQ(m->getPropertyDouble(nullptr, id.c_str(), &d) ? std::optional<double>(d) : std::nullopt,
                  cases[i].asDouble)
            << values[i];
    }
}

TEST(DriveDatabaseRegistry, HeaderMappingsIncludesAndRules)
{
    TempKey key;
    key.setNumber("", "DriverVersion", 42);
    key.setText("", "PatchID", "patch 3");
    key.setText("", "ModifiedDate", "2009-10-11 12:13");
    // The includes come back by their numbers whatever order the values are made in.
    key.setText("MAPPINGS\\TWO FIRST", "load2", "A");
    // A registry mapping keeps its includes in values named "load" and a number from 1 up, so
    // load1 becomes include 0. load0 lies outside that range and is an ordinary property.
    key.setText("MAPPINGS\\TWO FIRST", "load1", "B");
    key.setText("MAPPINGS\\ONE FIRST", "load1", "B");
    key.setText("MAPPINGS\\ONE FIRST", "load2", "A");
    key.setText("MAPPINGS\\TWO FIRST", "load4", "D");
    key.setText("MAPPINGS\\TWO FIRST", "load0", "not an include");
    // Disc type and property id are joined into one value name, here "CD-RW" and "Read".
    key.setText("MAPPINGS\\TWO FIRST", "CD-RWRead", "3");
    key.setText("MAPPINGS\\TWO FIRST", "ModeSense", "1");
    key.setText("MAPPINGS\\TWO FIRST", "BD-R (RR)Write", "2");
    // Stored as a number and not as text, which is why the lookup below does not find it.
    key.setNumber("MAPPINGS\\TWO FIRST", "Caps_Number", 5);
    key.setText("SETS\\CLASS", "Class", "c");
    // A rule's name ends in the value it applies to: "ModeSense7" is the id ModeSense with the
    // value 7, and its data is the fallback. The last three entries are no rules, for want of an
    // id, of a trailing number, and of numeric data.
    key.setText("FALLBACKS", "ModeSense7", "1");
    key.setText("FALLBACKS", "CD-RWRead12", "-1.5");
    key.setText("FALLBACKS", "7", "1");
    key.setText("FALLBACKS", "ModeSelect", "1");
    key.setText("FALLBACKS", "ModeSelect3", "one");

    Query q = open(key.url());
    EXPECT_EQ(q->getRevision(), 42);
    EXPECT_EQ(q->getPatchId(), "patch 3");
    EXPECT_EQ(q->getModifiedDateText(), "2009-10-11 12:13");
    EXPECT_EQ(q->getBlockedDrives(), nullptr);

    TiXmlElement report("report");
    // Device and vendor mappings both lie under MAPPINGS, so either kind finds its key there.
    // Device classes are looked up under SETS.
    Mapping two(q->queryMapping("TWO FIRST", MappingKind::Device, &report));
    Mapping one(q->queryMapping("ONE FIRST", MappingKind::DeviceVendor, nullptr));
    EXPECT_NE(report.FirstChildElement("regmapping"), nullptr);
    // load3 does not exist, so its place is kept as an empty string and load4 stays at index 3.
    EXPECT_EQ(includesOf(*two), (std::vector<std::string>{"B", "A", "", "D"}));
    EXPECT_EQ(includesOf(*one), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(propertyOf(*two, "CD-RW", "Read"), "3");
    // Since the names are joined, "CD-R" with "WRead" gives the same value name as "CD-RW" with
    // "Read" and finds the same value. Asked for without a disc type, the whole name is not found.
    EXPECT_EQ(propertyOf(*two, "CD-R", "WRead"), "3");
    EXPECT_EQ(propertyOf(*two, nullptr, "CD-RWRead"), "<none>");
    EXPECT_EQ(propertyOf(*two, nullptr, "ModeSense"), "1");
    EXPECT_EQ(propertyOf(*two, nullptr, "load0"), "not an include");
    EXPECT_EQ(propertyOf(*two, "BD-R (RR)", "Write"), "2");
    EXPECT_EQ(propertyOf(*two, "BD-R", " (RR)Write"), "2");
    EXPECT_EQ(propertyOf(*two, nullptr, "Caps_Number"), "<none>");

    Mapping cls(q->queryMapping("CLASS", MappingKind::DeviceClass, nullptr));
    EXPECT_EQ(propertyOf(*cls, nullptr, "Class"), "c");
    try {
        q->queryMapping("CLASS", MappingKind::Device, nullptr);
        ADD_FAILURE() << "a set found among the mappings";
    } catch (const CError& e) {
        // In the registry form a mapping that is not there is reported as a System error with the
        // code for a missing key, where the file form gives NoSuchMapping.
        EXPECT_EQ(e.code(), ErrorCode::System);
        EXPECT_EQ(e.osError(), ERROR_FILE_NOT_FOUND);
    }

    std::unique_ptr<drvdb::IFallbacks, void (*)(drvdb::IFallbacks*)> rules(q->getFallbacks(),
                                                                           [](drvdb::IFallbacks* r) { r->release(); });
    double fallback = 0;
    EXPECT_TRUE(rules->lookup(nullptr, "ModeSense", 7, &fallback));
    EXPECT_EQ(fallback, 1);
    EXPECT_TRUE(rules->lookup("CD-RW", "Read", 12, &fallback));
    EXPECT_EQ(fallback, -1.5);
    // The rule names are joined in the same way, so this split reaches the rule made from
    // "CD-RWRead12" too.
    EXPECT_TRUE(rules->lookup("CD-R", "WRead", 12, &fallback));
    EXPECT_FALSE(rules->lookup(nullptr, "ModeSelect", 3, &fallback));
    EXPECT_FALSE(rules->lookup(nullptr, "", 7, &fallback));
}

// Mappings that include others, in a file.
const char kIncludes[] = R"(
  <mappings type="device">
    <mapping id="DRIVE">
      <p id="Own" value="drive"/>
      <include-mapping srcid="FIRST"/>
      <include-mapping srcid="SECOND"/>
      <include-mapping srcid="NOWHERE"/>
    </mapping>
    <mapping id="SECOND"><p id="Second" value="device mapping"/><p id="Both" value="second"/></mapping>
    <mapping id="LOOP"><p id="Loop" value="device"/><include-mapping srcid="LOOPCLASS"/></mapping>
  </mappings>
  <mappings type="deviceclass">
    <mapping id="FIRST">
      <p id="Own" value="class"/>
      <p id="Both" value="first"/>
      <p id="Deep" value="first"/>
      <include-mapping srcid="DEEP"/>
    </mapping>
    <mapping id="DEEP"><p id="Deep" value="deep"/><p id="OnlyDeep" value="deep"/></mapping>
    <mapping id="LOOPCLASS"><p id="Loop" value="class"/><include-mapping srcid="LOOP"/><include-mapping srcid="LOOPCLASS"/></mapping>
  </mappings>
)";

TEST(DriveDatabaseIncludes, OwnValuesWinAndChainsThatComeBackEnd)
{
    TempFolder folder;
    folder.write("db.xml", databaseText("min-read-version=\"1\" revision=\"1\"", kIncludes));
    Query q = open(folder.url("db.xml"));

    TiXmlElement report("report");
    Mapping drive(q->queryMapping("DRIVE", MappingKind::Device, nullptr));
    // Resolving gives a new mapping that has its own owner; drive is still released separately.
    // The include of NOWHERE exists in neither kind and does not make the resolution fail.
    Mapping resolved(drvdb::ResolveMappingIncludes(*q, *drive, &report));
    EXPECT_EQ(resolved->getId(), "DRIVE");
    EXPECT_EQ(propertyOf(*resolved, nullptr, "Own"), "drive");
    // An include not found as a device class is taken as a device mapping.
    EXPECT_EQ(propertyOf(*resolved, nullptr, "Second"), "device mapping");
    // Of two includes of one mapping the later one wins; an include wins over its own includes.
    EXPECT_EQ(propertyOf(*resolved, nullptr, "Both"), "second");
    EXPECT_EQ(propertyOf(*resolved, nullptr, "Deep"), "first");
    EXPECT_EQ(propertyOf(*resolved, nullptr, "OnlyDeep"), "deep");
    EXPECT_NE(report.FirstChildElement("imapping-resolveIncludes"), nullptr);

    // LOOP includes LOOPCLASS, which includes LOOP and itself.
    Mapping loop(q->queryMapping("LOOP", MappingKind::Device, nullptr));
    // The call has to return although the includes form a cycle. LOOP's own value "device" stays
    // in place over the "class" of the mapping it includes.
    Mapping resolvedLoop(drvdb::ResolveMappingIncludes(*q, *loop, nullptr));
    EXPECT_EQ(propertyOf(*resolvedLoop, nullptr, "Loop"), "device");

    std::unique_ptr<drvdb::IPropertyEnum, void (*)(drvdb::IPropertyEnum*)> e(resolved->enumProperties(),
                                                                             [](drvdb::IPropertyEnum* p) { p->destroy(); });
    std::vector<std::string> ids;
    while (e->next())
        ids.push_back(e->getId());
    EXPECT_FALSE(e->next());
    // The resolved mapping lists each id once, sorted by name, however many of the joined mappings
    // defined it.
    EXPECT_EQ(ids, (std::vector<std::string>{"Both", "Deep", "OnlyDeep", "Own", "Second"}));
}

} // namespace
} // namespace drvdbtest
