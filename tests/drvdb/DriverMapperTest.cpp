// The driver mapper over databases in a library folder of the test's own, with fake driver
// records and alternatives lists, and the blocked-drive check as vor_spti.dll asks for it.
#include "tests/drvdb/MapperTestSupport.h"

#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "drvdb/CDriverMapper.h"
#include "drvdb/CXMLQuery.h"
#include "drvdb/DriverDatabase.h"
#include "drvdb/DriverMapping.h"
#include "tavu/utfConversion.h"

#include "tinyxml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace drvdbtest {
namespace {

// A mapper is given up through destroy(), so the smart pointer needs this deleter.
struct DestroyMapper {
    void operator()(drvdb::CDriverMapper* m) const { m->destroy(); }
};
using Mapper = std::unique_ptr<drvdb::CDriverMapper, DestroyMapper>;

// A mapper over the library folder's override database, choosing record for every drive.
Mapper openMapper(const LibraryFolder& library, const std::string& body, const MediaDriver* record = nullptr,
                  drvdb::AlternativeLists lists = fakeLists())
{
    // The override database is the first of the candidates, so the mapper reads this text and not
    // a database that happens to be installed on the machine. It has to be written before
    // openDatabase is called.
    library.folder().write("overwritedriverdatabase.xml", databaseText("min-read-version=\"1\" revision=\"1\"", body));
    // The chooser keeps the record's address and makes no copy, so the record must outlive the
    // mapper. The tests declare their FakeDriver before the Mapper, and objects are destroyed in
    // reverse order.
    Mapper mapper(new drvdb::CDriverMapper(
        nullptr, [record](std::uint16_t, std::uint16_t, orbx::IManager*, orbx::IProperties*, TiXmlElement* log) {
            // Leaves a mark by which a test can see that a driver was chosen. The log is used
            // without a check, and several tests look up with a null parent, so the mapper has to
            // pass an element even then.
            log->InsertEndChild(TiXmlElement("selected"));
            return record ? record : &kDefaultDriver;
        },
        lists));
    // The candidates must be collected first, since openDatabase has nothing to try before that.
    mapper->collectDatabaseCandidates();
    mapper->openDatabase();
    return mapper;
}

orbx::Ref<orbx::IProperties> newProperties() { return orbx::Ref<orbx::IProperties>::adopt(ORBX_CreateProperties()); }

std::string attribute(const TiXmlElement* e, const char* name)
{
    const char* v = e ? e->Attribute(name) : nullptr;
    return v ? v : "<none>";
}

TEST(DriverMapperCandidates, TheLibraryFolderFirstThenTheDefaultFiles)
{
    LibraryFolder library;
    ASSERT_TRUE(library.loaded());
    // Only the candidates are collected here and no drive is looked up, so the mapper can do
    // without a driver chooser.
    Mapper mapper(new drvdb::CDriverMapper(nullptr, nullptr));
    mapper->collectDatabaseCandidates();
    const std::vector<std::string>& urls = mapper->candidates();
    // Two files of the library folder and the two default locations. The assertion also guards the
    // indexing below.
    ASSERT_EQ(urls.size(), 4u);
    EXPECT_EQ(urls[0], library.folder().url("overwritedriverdatabase.xml"));
    EXPECT_EQ(urls[1], library.folder().url("driverdatabase.xml"));
    std::unique_ptr<drvdb::IStringEnum, void (*)(drvdb::IStringEnum*)> files(drvdb::FindDriverDatabaseFiles(),
                                                                             [](drvdb::IStringEnum* e) { e->destroy(); });
    ASSERT_TRUE(files->next());
    EXPECT_EQ(urls[2], files->current());
}

// The device id is 24 characters long, as a drive identifies itself: 8 for the vendor and 16 for
// the product, both padded with spaces. The vendor entry has the trimmed name instead. Its
// properties are chosen to try the naming of capabilities: with and without a disc type, in lower
// case, and with the prefix in the middle of an id.
const char kLookupDatabase[] = R"(
  <mappings type="device">
    <mapping id="MAKER   DRIVE ONE       ">
      <p id="Caps_WriteSpeed" value="12.5"/>
      <p id="Shared" value="own"/>
      <include-mapping srcid="FAMILY"/>
    </mapping>
  </mappings>
  <mappings type="deviceclass">
    <mapping id="FAMILY"><p id="Shared" value="family"/><p id="FromFamily" value="yes"/></mapping>
  </mappings>
  <mappings type="devicevendor">
    <mapping id="PLEXTOR">
      <p id="Device" value="56"/>
      <p id="caps_lower" value="3"/>
      <p id="CD-RCaps_Test" value="-1.25"/>
      <p id="Caps_Read" dt="DVD-R" value="8"/>
      <p id="ExactReadBufferSize" value="65536"/>
    </mapping>
  </mappings>
)";

TEST(DriverMapperLookup, DeviceMappingElseTheTrimmedVendor)
{
    LibraryFolder library;
    Mapper mapper = openMapper(library, kLookupDatabase);
    // The whole identification is tried as a device first. Failing that, its first 8 characters
    // are trimmed and tried as a vendor, so " PLEXTORCD-R" gives " PLEXTOR" and then "PLEXTOR".
    // MAKER has a device entry for another product but no vendor entry, so nothing is resolved for
    // its second drive.
    struct Case {
        const char* identification;
        const char* trying;
        const char* resolved;
    } cases[] = {
        {"MAKER   DRIVE ONE       ", "device", "found"},
        {"PLEXTOR CD-R   PX-W4012A", "vendor", "found"},
        {" PLEXTORCD-R   PX-W4012A", "vendor", "found"},
        {"MAKER   DRIVE TWO       ", "vendor", "<none>"},
        {"", "vendor", "<none>"},
    };
    for (const Case& c : cases) {
        TiXmlElement parent("device");
        DriverCopy copy;
        auto properties = newProperties();
        // The lookup returns true even where no mapping exists, since a missing mapping still
        // leaves a usable driver. What was found is told by the report alone.
        EXPECT_TRUE(mapper->lookupMapping(0, 1, c.identification, 0, properties.get(), copy.get(), &parent));
        const TiXmlElement* report = parent.FirstChildElement("drivermapper-lookupparamsanddriver");
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(attribute(report, "tryingmapping"), c.trying) << c.identification;
        EXPECT_EQ(attribute(report, "resolvedmapping"), c.resolved) << c.identification;
        // The driver is chosen and copied whether or not a mapping was found.
        EXPECT_NE(report->FirstChildElement("selected"), nullptr);
        EXPECT_STREQ(copy.get()->name, kDefaultDriver.name);
    }
}

TEST(DriverMapperLookup, CapabilitiesBecomeNumbersAndTheRestTexts)
{
    LibraryFolder library;
    Mapper mapper = openMapper(library, kLookupDatabase);
    DriverCopy copy;
    auto vendor = newProperties();
    ASSERT_TRUE(mapper->lookupMapping(0, 0, "PLEXTOR CD-R   PX-W4012A", 0, vendor.get(), copy.get(), nullptr));
    // Device and the names that contain "caps_" in either case become floats. A property with a
    // disc type is stored under the joined name, so Caps_Read for DVD-R is asked for as
    // "DVD-RCaps_Read". The values are exactly representable as floats, which permits comparing
    // them with ==.
    const std::map<std::string, float> numbers = {
        {"Device", 56.0f}, {"caps_lower", 3.0f}, {"CD-RCaps_Test", -1.25f}, {"DVD-RCaps_Read", 8.0f}};
    for (const auto& [name, value] : numbers) {
        float f = 0;
        EXPECT_TRUE(vendor->GetFloatA(name.c_str(), &f)) << name;
        EXPECT_EQ(f, value) << name;
    }
    // A property that is no capability is kept as a string object, even when its text is a number
    // such as 65536. It is fetched as a general interface and then asked for its string interface.
    orbx::Ref<orbx::IInterface> text;
    ASSERT_TRUE(vendor->GetInterfaceA("ExactReadBufferSize", reinterpret_cast<orbx::IInterface**>(text.out())));
    orbx::Ref<orbx::IString> s = orbx::queryAs<orbx::IString>(text.get(), orbx::iid::String);
    ASSERT_TRUE(s);
    EXPECT_STREQ(s->GetA(), "65536");

    // The device's own value wins over the one of the class it includes.
    auto device = newProperties();
    ASSERT_TRUE(mapper->lookupMapping(0, 0, "MAKER   DRIVE ONE       ", 0, device.get(), copy.get(), nullptr));
    float speed = 0;
    EXPECT_TRUE(device->GetFloatA("Caps_WriteSpeed", &speed));
    EXPECT_EQ(speed, 12.5f);
    orbx::Ref<orbx::IInterface> shared;
    ASSERT_TRUE(device->GetInterfaceA("Shared", reinterpret_cast<orbx::IInterface**>(shared.out())));
    EXPECT_STREQ(orbx::queryAs<orbx::IString>(shared.get(), orbx::iid::String)->GetA(), "own");
    // Present only in the included FAMILY class, so finding it shows that the includes were
    // resolved before the properties were filled in.
    EXPECT_TRUE(device->Has("FromFamily"));
}

// The positions the copy's "Read" slots hold, one per disc type.
std::vector<int> readPositions(const MediaDriver& copy)
{
    std::vector<int> positions;
    const OperationAlternatives* list = fakeLists().find("Read");
    // The position in the result is the disc type's index, so the vectors of expected values below
    // need exactly kDiscTypeCount entries in that order.
    for (int t = 0; t < kDiscTypeCount; ++t)
        positions.push_back(AlternativePosition(copy, *list, t));
    return positions;
}

// Wraps the properties in a device mapping with the id "DRIVE", the identification that the
// adaptation tests look up. The fallbacks element is written even when there are no rules.
std::string mapping(const std::string& properties, const std::string& rules = "")
{
    return "<mappings type=\"device\"><mapping id=\"DRIVE\">" + properties + "</mapping></mappings><fallbacks>" + rules +
           "</fallbacks>";
}

TEST(DriverMapperAdaptation, DriverOperationsThroughTheirFallbackRules)
{
    // modeSense is the position expected in the list of alternatives, with 0 for the record's own
    // function. A value outside the list goes through the rules until it lies inside: 7 becomes 9
    // and then 2. When the rules lead back to a value already met, to a negative value or nowhere,
    // the function stays as it was. A negative value in the mapping itself is dropped even though
    // a rule for it exists.
    struct Case {
        const char* name;
        std::string body;
        int modeSense;
    } cases[] = {
        {"in the list", mapping("<p id=\"ModeSense\" value=\"2\"/>"), 2},
        {"outside, with a rule", mapping("<p id=\"ModeSense\" value=\"7\"/>",
                                         "<fallback p-id=\"ModeSense\" p-value=\"7\" fallback=\"1\"/>"), 1},
        {"outside, without a rule", mapping("<p id=\"ModeSense\" value=\"7\"/>"), 0},
        {"a rule of a disc type only", mapping("<p id=\"ModeSense\" value=\"7\"/>",
                                               "<fallback p-dt=\"CD-R\" p-id=\"ModeSense\" p-value=\"7\" fallback=\"1\"/>"), 0},
        {"rules in two steps", mapping("<p id=\"ModeSense\" value=\"7\"/>",
                                       "<fallback p-id=\"ModeSense\" p-value=\"7\" fallback=\"9\"/>"
                                       "<fallback p-id=\"ModeSense\" p-value=\"9\" fallback=\"2\"/>"), 2},
        {"rules that come back", mapping("<p id=\"ModeSense\" value=\"7\"/>",
                                         "<fallback p-id=\"ModeSense\" p-value=\"7\" fallback=\"9\"/>"
                                         "<fallback p-id=\"ModeSense\" p-value=\"9\" fallback=\"7\"/>"), 0},
        {"a rule to a negative value", mapping("<p id=\"ModeSense\" value=\"7\"/>",
                                               "<fallback p-id=\"ModeSense\" p-value=\"7\" fallback=\"-1\"/>"), 0},
        {"a negative value", mapping("<p id=\"ModeSense\" value=\"-1\"/>",
                                     "<fallback p-id=\"ModeSense\" p-value=\"-1\" fallback=\"1\"/>"), 0},
        {"not a number", mapping("<p id=\"ModeSense\" value=\"one\"/>"), 0},
    };
    for (const Case& c : cases) {
        LibraryFolder library;
        FakeDriver record;
        Mapper mapper = openMapper(library, c.body, &record.record());
        DriverCopy copy;
        TiXmlElement parent("device");
        EXPECT_TRUE(mapper->lookupMapping(0, 0, "DRIVE", 0, nullptr, copy.get(), nullptr)) << c.name;
        // The operations have different function types, so both sides are brought to AnyOperation
        // before they are compared.
        EXPECT_EQ(reinterpret_cast<AnyOperation>(copy.get()->modeSense), fakeEntry("ModeSense", c.modeSense)) << c.name;
        ASSERT_TRUE(drvdb::WriteDriverMappingReport(*copy.get(), &parent, fakeLists()));
        // ModeSense is the first entry of the report. Operations of the driver as a whole carry no
        // dt attribute, unlike those that belong to a disc type.
        const TiXmlElement* p = parent.FirstChildElement("orbxdriver:mapping")->FirstChildElement("orbxdriver:p");
        EXPECT_EQ(attribute(p, "id"), "ModeSense") << c.name;
        EXPECT_EQ(attribute(p, "value"), std::to_string(c.modeSense)) << c.name;
        EXPECT_EQ(attribute(p, "dt"), "<none>") << c.name;
    }
}

TEST(DriverMapperAdaptation, TablesFollowTheirDiscTypesParents)
{
    //                                 CD-ROM R RW DVD-ROM RAM -R +R -RW +RW +RDL RWRO -RDL LJ  BD.. HD..
    struct Case {
        const char* name;
        std::string properties;
        // One position per disc type, in the order of the heading above. With DVD-ROM at 1 and
        // DVD+R at 2, entry 6 (+R) and entry 9 (+R DL) become 2, the other DVD types below DVD-ROM
        // become 1, and entry 11 (-R DL) stays 0 because it takes only a value of its own. A CD-RW
        // asks for its own value, then CD-R, then CD-ROM, and then the one without a disc type.
        std::vector<int> positions;
    } cases[] = {
        {"no disc type: the CD family only", "<p id=\"Read\" value=\"2\"/>",
         {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"CD-ROM before no disc type", "<p id=\"Read\" value=\"2\"/><p id=\"Read\" dt=\"CD-ROM\" value=\"1\"/>",
         {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"CD-R for CD-RW", "<p id=\"Read\" dt=\"CD-R\" value=\"2\"/><p id=\"Read\" dt=\"CD-ROM\" value=\"1\"/>",
         {1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"DVD-ROM for its children", "<p id=\"Read\" dt=\"DVD-ROM\" value=\"1\"/><p id=\"Read\" dt=\"DVD+R\" value=\"2\"/>",
         {0, 0, 0, 1, 1, 1, 2, 1, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"DVD-RW for DVD-RW (RO)", "<p id=\"Read\" dt=\"DVD-RW\" value=\"2\"/>",
         {0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"the other types by their own names only",
         "<p id=\"Read\" dt=\"BD-R\" value=\"1\"/><p id=\"Read\" dt=\"HDDVD-RW\" value=\"2\"/>"
         "<p id=\"Read\" dt=\"DVD-R DL\" value=\"2\"/>",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 0, 0, 2}},
        {"rules of the disc type asked", "<p id=\"Read\" dt=\"CD-RW\" value=\"5\"/><p id=\"Read\" value=\"1\"/>",
         {1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // The rule is added to every case but matters in the last one alone, which is the only one to
    // use the value 5. There the CD-RW entry goes from 5 to 2, while CD-ROM and CD-R take the
    // plain value 1.
    const std::string rules = "<fallback p-dt=\"CD-RW\" p-id=\"Read\" p-value=\"5\" fallback=\"2\"/>";
    for (const Case& c : cases) {
        LibraryFolder library;
        FakeDriver record;
        Mapper mapper = openMapper(library, mapping(c.properties, rules), &record.record());
        DriverCopy copy;
        EXPECT_TRUE(mapper->lookupMapping(0, 0, "DRIVE", 0, nullptr, copy.get(), nullptr)) << c.name;
        EXPECT_EQ(readPositions(*copy.get()), c.positions) << c.name;
    }
}

TEST(DriverMapperAdaptation, ACopyThatWouldLoseADriverOperationIsPutBack)
{
    const std::string body = mapping("<p id=\"ModeSense\" value=\"1\"/><p id=\"Read\" value=\"1\"/>"
                                     "<p id=\"Write\" value=\"1\"/>");
    {
        // An index whose implementation is not built changes nothing.
        LibraryFolder library;
        FakeDriver record;
        Mapper mapper = openMapper(library, body, &record.record());
        DriverCopy copy;
        EXPECT_TRUE(mapper->lookupMapping(0, 0, "DRIVE", 0, nullptr, copy.get(), nullptr));
        EXPECT_EQ(reinterpret_cast<AnyOperation>(copy.get()->modeSense), fakeEntry("ModeSense", 1));
        EXPECT_EQ(readPositions(*copy.get())[kCdRw], 1);
        // Write at position 1 has no implementation, so the slot keeps its first function while
        // ModeSense and Read in the same mapping are still changed.
        EXPECT_EQ(reinterpret_cast<AnyOperation>(copy.get()->tables[kCdRw]->write), fakeEntry("Write", 0));
    }
    {
        LibraryFolder library;
        FakeDriver record;
        // With this operation gone from the record the adapted copy is not complete, and the
        // adaptation is undone as a whole: ModeSense and Read both return to position 0, although
        // each value was valid by itself. The lookup still succeeds, with the record's own
        // functions.
        record.record().closeTray = nullptr;
        Mapper mapper = openMapper(library, body, &record.record());
        DriverCopy copy;
        EXPECT_TRUE(mapper->lookupMapping(0, 0, "DRIVE", 0, nullptr, copy.get(), nullptr));
        EXPECT_EQ(reinterpret_cast<AnyOperation>(copy.get()->modeSense), fakeEntry("ModeSense", 0));
        EXPECT_EQ(readPositions(*copy.get())[kCdRw], 0);
    }
    FakeDriver record;
    DriverCopy copy;
    CopyMediaDriver(copy.get(), &record.record());
    // Here the mapping is built by hand and applied directly, with null as the second argument.
    // The call returns false and the copy stays as it was, even though position 1 is in the list.
    drvdb::CMapping only("DRIVE", drvdb::MappingKind::Device);
    only.properties().set("", "ModeSense", "1");
    EXPECT_FALSE(drvdb::ApplyDriverMapping(only, nullptr, copy.get(), fakeLists()));
    EXPECT_EQ(reinterpret_cast<AnyOperation>(copy.get()->modeSense), fakeEntry("ModeSense", 0));
}

TEST(DriverMapperAdaptation, TheMappingReportOfTheLibrarysOwnLists)
{
    // A copy of a real record, its "ModeSense" at position 1 of the library's list.
    DriverCopy copy;
    CopyMediaDriver(copy.get(), &kMmcWriterDriver);
    const OperationAlternatives* modeSense = FindOperationAlternatives("ModeSense");
    ASSERT_NE(modeSense, nullptr);
    ASSERT_TRUE(SetAlternative(copy.get(), *modeSense, 0, 1));
    TiXmlElement parent("device");
    ASSERT_TRUE(drvdb::WriteDriverMappingReport(*copy.get(), &parent));
    const TiXmlElement* report = parent.FirstChildElement("orbxdriver:mapping");
    ASSERT_NE(report, nullptr);
    // Entries without a dt attribute are gathered by id; those with one only have to name a known
    // disc type. An id absent from the report would read as an empty string from the map and so
    // fail the comparisons below.
    std::map<std::string, std::string> driverOperations;
    for (const TiXmlElement* p = report->FirstChildElement("orbxdriver:p"); p; p = p->NextSiblingElement("orbxdriver:p")) {
        if (!p->Attribute("dt"))
            driverOperations[attribute(p, "id")] = attribute(p, "value");
        else
            EXPECT_NE(attribute(p, "dt"), "UNKNOWN");
    }
    EXPECT_EQ(driverOperations["ModeSense"], "1");
    EXPECT_EQ(driverOperations["ModeSelect"], "0");
    // Without a parent element there is nowhere to put the report, and the function says so by
    // returning false.
    EXPECT_FALSE(drvdb::WriteDriverMappingReport(*copy.get(), nullptr));
}

// The entries are tried in order and the first matching pattern gives the reason. An entry of type
// pnp/exact is passed over, and a pattern that does not compile is skipped without ending the
// check. In this raw string the double backslash is the regular expression for a single one, and
// "&amp;" is read as "&".
const char kBlockedDatabase[] = R"(
  <ignorelist>
    <ignore type="pnp/exact" pnpid="IDE\\CDROMEMUDRV_DVDR_WRITER_1.23\\5&amp;VOR&amp;0&amp;0.0.0" descr="exact entries are not ours"/>
    <ignore type="PNP/REGEX" pnpid="([" descr="does not compile"/>
    <ignore type="PNP/REGEX" pnpid="^IDE\\CDROMEMUDRV_DVDR_WRITER_" descr="Blocked: firmware 1.23 loses sessions"/>
    <ignore type="pnp/regex" pnpid="cdr_writer" descr="never reached for the DVD writer"/>
  </ignorelist>
)";

TEST(DriverMapperBlockedDrives, ThePatternsOfTheDatabaseBlockByPnpId)
{
    LibraryFolder library;
    Mapper mapper = openMapper(library, kBlockedDatabase);
    const char dvd[] = "IDE\\CDROMEMUDRV_DVDR_WRITER_1.23\\5&VOR&0&0.0.0";
    // passes is the return value of validateDrive: false means blocked. The reason is cut to the
    // buffer with room for its terminator, so 8 bytes hold the 7 letters of "Blocked" and 1 byte
    // holds an empty string. Matching ignores case. The SCSI id contains the same drive name but
    // passes, since the pattern is tied to the beginning "IDE".
    struct Case {
        const char* pnpId;
        int reasonSize;
        bool passes;
        const char* reason;
    } cases[] = {
        {dvd, 256, false, "Blocked: firmware 1.23 loses sessions"},
        {dvd, 8, false, "Blocked"},
        {dvd, 1, false, ""},
        {"ide\\cdromemudrv_dvdr_writer_2.00\\5&vor&0&0.1.0", 256, false, "Blocked: firmware 1.23 loses sessions"},
        {"IDE\\CDROMEMUDRV_CDR_WRITER_2.00\\5&VOR&0&0.1.0", 256, false, "never reached for the DVD writer"},
        {"SCSI\\CDROMEMUDRV_DVDR_WRITER_1.23", 256, true, "untouched"},
    };
    for (const Case& c : cases) {
        char reason[256];
        // The buffer is filled again on each pass, so that a drive that passes can be seen to
        // leave it unwritten.
        std::strcpy(reason, "untouched");
        EXPECT_EQ(mapper->validateDrive(c.pnpId, reason, c.reasonSize), c.passes) << c.pnpId;
        EXPECT_STREQ(reason, c.reason) << c.pnpId << " " << c.reasonSize;
    }
    // A caller that wants no reason may pass null with a size of 0 and still gets the verdict.
    EXPECT_FALSE(mapper->validateDrive(dvd, nullptr, 0));
}

// vor_spti.dll from the program's folder, with a scenario of two writers.
class ValidatingModule {
public:
    ValidatingModule()
    {
        // A failed load leaves module_ null. The constructor then skips the scenario and loaded()
        // stays false, which the caller has to check before using the other methods.
        module_ = LoadLibraryW(tavu::utf8ToWstring(programFolder() + "vor_spti.dll").c_str());
        const std::string scenario = folder_.write(
            "scenario.ini", "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=2\n"
                            "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=DVDR WRITER\nRevision=1.23\nMedium=none\n"
                            "[Adapter0.Target1]\nVendor=EMUDRV\nProduct=CDR WRITER\nRevision=2.00\nMedium=none\n");
        if (module_)
            loaded_ = fn<int(__cdecl*)(const char*)>("VorSpti_LoadScenario")(scenario.c_str()) != 0;
    }
    // The destructor's body runs before the members are destroyed, so the module is unloaded while
    // the folder with its scenario file still exists.
    ~ValidatingModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    bool loaded() const { return loaded_; }
    int validate(vor_spti::IDriveValidator* v) { return fn<int(__cdecl*)(vor_spti::IDriveValidator*)>("ValidateDrives")(v); }
    int verdict(int adapter, int target) { return fn<int(__cdecl*)(int, int)>("VorSpti_GetValidation")(adapter, target); }

private:
    // Looks the export up by name at each call. The cast to F is not checked by the compiler, so
    // the type written at the call must agree with the exported function in parameters, result and
    // __cdecl convention.
    template <typename F> F fn(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    TempFolder folder_;
    HMODULE module_ = nullptr;
    bool loaded_ = false;
};

TEST(DriverMapperBlockedDrives, ThePassThroughModuleAsksTheMapper)
{
    LibraryFolder library;
    Mapper mapper = openMapper(library, R"(
      <ignorelist><ignore type="PNP/REGEX" pnpid="dvdr_writer" descr="blocked"/></ignorelist>)");
    // Declared after the mapper and therefore unloaded before the mapper is destroyed, so the
    // module does not outlive the validator it was given.
    ValidatingModule module;
    ASSERT_TRUE(module.loaded());
    // A drive that has not been validated yet has the verdict -1. Afterwards 0 stands for blocked
    // and 1 for passed.
    EXPECT_EQ(module.verdict(0, 0), -1);
    // The result is 2 although one of the two writers is blocked, so it does not count the passed
    // drives alone.
    EXPECT_EQ(module.validate(mapper.get()), 2);
    EXPECT_EQ(module.verdict(0, 0), 0);
    EXPECT_EQ(module.verdict(0, 1), 1);
}

} // namespace
} // namespace drvdbtest
