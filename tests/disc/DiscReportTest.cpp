// The disc report's parts written from objects of the test's own: a whole document compared
// byte for byte with its fixture, the values outside the format's tables, and the parts that
// are dropped, kept empty or added.
#include "DiscTestSupport.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "device/CWriteSpeedDescriptor.h"
#include "disc/CQuickFilesystemInfo.h"
#include "disc/DiscReport.h"
#include "orbx/ICDText.h"
#include "orbx/IMediaManufacturerInfo.h"
#include "driver/DiscStatusReport.h"
#include "driver/MediaDriver.h"
#include "orbx/IElToritoBootImage.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "tests/driver/FakeSessionTrackModel.h"
#include "tinyxml.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using orbx::Ref;

// Each call makes a new string object, so a getter built on this hands out a fresh one every time.
// The length is passed in wide characters, without the terminator.
orbx::IString* wide(const std::wstring& text)
{
    return disctest::manager()->CreateStringW(text.c_str(), static_cast<std::int32_t>(text.size()));
}

// Keeps a missing text (null) apart from an empty one (a string object of length 0), a difference
// that the report's parts depend on.
orbx::IString* wideOrNull(const std::optional<std::wstring>& text) { return text ? wide(*text) : nullptr; }

// Texts by track (0 the disc) and pack type; a missing entry gives null.
class FakeCDText final : public orbx::ICDText {
public:
    // Being maps, they sort their keys, so the order in which a test lists tracks or pack types
    // has no effect on the report.
    std::map<std::int32_t, std::map<std::int32_t, std::wstring>> texts;

    // The object lives on the test's stack and is never deleted through its interface, so the
    // reference counts are constants.
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    // The assignment binds tighter than the comma: out is set to null first, then false is
    // returned.
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    std::int32_t GetTextBlockCount() override { return 1; }
    std::int32_t GetTextBlock() override { return 0; }
    void SetTextBlock(std::int32_t) override {}
    bool IsReadOnly() override { return true; }
    orbx::ICDR* GetDisc() override { return nullptr; }
    orbx::IString* GetDiscText(std::int32_t packType) override { return find(0, packType); }
    orbx::IString* GetTrackText(std::int32_t track, std::int32_t packType) override
    {
        // Key 0 holds the disc's own texts. Without this guard, asking for track 0 would pass them
        // off as a track's.
        return track < 1 ? nullptr : find(track, packType);
    }
    bool SetDiscText(std::int32_t, orbx::IString*) override { return false; }
    bool SetTrackText(std::int32_t, std::int32_t, orbx::IString*) override { return false; }
    void DeletingDestructor(std::uint32_t) override {}

private:
    orbx::IString* find(std::int32_t track, std::int32_t packType)
    {
        // Looks up with find and not with [], which would insert empty entries into the table
        // during the test. An unknown track and an unknown pack type both end in null.
        const auto t = texts.find(track);
        if (t == texts.end())
            return nullptr;
        const auto p = t->second.find(packType);
        return p == t->second.end() ? nullptr : wide(p->second);
    }
};

// Unlike the other fakes, this one really counts its references, so that a test can see whether
// the report gives the image back. The count starts at 1 for the test's own hold, and Release
// never deletes, because the object is a local variable.
class FakeBootImage final : public orbx::IElToritoBootImage {
public:
    std::optional<std::wstring> id;
    // The defaults are the usual ones of El Torito: load segment 0x7C0 and four sectors of 512
    // bytes, together one CD block of 2048.
    std::uint32_t emulation = 0, platform = 0, loadSegment = 0x7C0, sectorCount = 4;

    std::int32_t AddRef() override { return ++references; }
    std::int32_t Release() override { return --references; }
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    orbx::IString* GetIdString() override { return wideOrNull(id); }
    std::uint32_t GetEmulation() override { return emulation; }
    std::uint32_t GetPlatform() override { return platform; }
    std::uint32_t GetLoadSegment() override { return loadSegment; }
    std::uint32_t GetSectorCount() override { return sectorCount; }
    void DeletingDestructor(std::uint32_t) override {}
    std::int32_t references = 1;
};

// The file-system information of a disc: the boot image (may be absent), its place and the
// UDF revision; the multisession values are never asked by the report.
class FakeFilesystemInfo final : public orbx::IFilesystemDiscInfo {
public:
    // Not owned: the test keeps the image alive for as long as this object is in use. Null stands
    // for a disc without a boot image.
    FakeBootImage* bootImage = nullptr;
    // All bits set means that the value is unknown, and the report then leaves its attribute out.
    // A test that sets neither field therefore gets a boot image without location and size.
    std::uint64_t bootSector = ~std::uint64_t(0), bootSize = ~std::uint64_t(0);
    // The same marker as above: unless a test sets a revision, the report neither adds a UDF
    // element nor writes a version.
    std::uint32_t udfRevision = ~std::uint32_t(0);

    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    std::uint32_t GetRegionCount() override { return 0; }
    std::uint64_t GetRegionStart(std::uint32_t) override { return 0; }
    std::uint64_t GetRegionEnd(std::uint32_t) override { return 0; }
    std::uint64_t GetRegionLength(std::uint32_t) override { return 0; }
    std::uint32_t GetRegionKind(std::uint32_t) override { return 0; }
    std::int32_t GetRecognitionRegion() override { return -1; }
    std::int32_t GetFirstAnchorRegion() override { return -1; }
    std::int32_t GetSecondAnchorRegion() override { return -1; }
    const std::uint8_t* GetRecognitionSequence() override { return nullptr; }
    std::int32_t GetRecognitionSequenceSize() override { return 0; }
    std::uint64_t GetMainSequenceLocation() override { return 0; }
    std::uint32_t GetUdfRevision() override { return udfRevision; }
    orbx::IReadStream* GetDiscInfoFile() override { return nullptr; }
    std::uint64_t GetDiscInfoLocation() override { return 0; }
    // Hands out a reference of its own, as the caller is expected to release what it gets. A
    // caller that forgets leaves the image's count at 2, which the whole-report test would notice.
    orbx::IElToritoBootImage* GetBootImage() override
    {
        if (bootImage)
            bootImage->AddRef();
        return bootImage;
    }
    std::uint64_t GetBootImageSector() override { return bootSector; }
    std::uint64_t GetBootImageSize() override { return bootSize; }
    orbx::IEnum* GetFilesystemNames() override { return nullptr; }
    void DeletingDestructor(std::uint32_t) override {}
};

class FakeManufacturer final : public orbx::IMediaManufacturerInfo {
public:
    // An unset text is returned as null, and its attribute is then missing from the report.
    std::optional<std::wstring> id, name, mediaId;

    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override { return *out = nullptr, false; }
    orbx::IString* GetDiscTypeName() override { return nullptr; }
    std::int32_t GetDiscType() override { return kDvdMinusR; }
    std::int64_t GetMediumCapacity() override { return 0; }
    orbx::IString* GetManufacturerId() override { return wideOrNull(id); }
    orbx::IString* GetManufacturerName() override { return wideOrNull(name); }
    orbx::IString* GetMediaId() override { return wideOrNull(mediaId); }
    std::uint32_t GetSpeedCount() override { return 0; }
    double GetSpeed(std::uint32_t) override { return 0; }
    std::uint32_t GetSpeedValue(std::uint32_t) override { return 0; }
    void DeletingDestructor(std::uint32_t) override {}
};

// Kinds as the tests use them: 0 ISO 9660, 1 UDF and 4 Joliet get elements, 2 and 3 get none.
// States: -1 error, 0 missing, 1 present, 2 unknown; other numbers are written as they are.
struct Quick {
    std::int32_t kind, state;
};

Ref<orbx::IEnum> quickList(const std::vector<Quick>& entries)
{
    // The new objects are not released here: their pointers move with the vector into the holder,
    // and the Ref adopts the holder's first reference. The entries keep the order given, which is
    // also the order of the elements in the report.
    std::vector<orbx::IQuickFilesystemInfo*> infos;
    for (const Quick& q : entries)
        infos.push_back(new orbx::CQuickFilesystemInfo(q.kind, q.state, 0, 0, false));
    return Ref<orbx::IEnum>::adopt(new orbx::CEnumInterfaceCollHolder<std::vector<orbx::IQuickFilesystemInfo*>>(std::move(infos)));
}

// Builds the enumeration in the same way as quickList. The disc type is given to each descriptor
// along with the kB/s: for kCdR, 704 is reported as 4.0, which makes 1x 176 kB/s.
Ref<orbx::IEnum> writeSpeeds(std::int32_t discType, const std::vector<std::int32_t>& kbps)
{
    std::vector<orbx::IWriteSpeedDescriptor*> speeds;
    for (std::int32_t k : kbps)
        speeds.push_back(new orbx::CWriteSpeedDescriptor(discType, k));
    return Ref<orbx::IEnum>::adopt(new orbx::CEnumInterfaceCollHolder<std::vector<orbx::IWriteSpeedDescriptor*>>(std::move(speeds)));
}

// The root element of the document that a report printed, parsed back.
struct Parsed {
    explicit Parsed(const std::string& text) { document.Parse(text.c_str()); }
    // Null if the text holds no element; child() passes that on, so a broken report shows up as a
    // missing part.
    const TiXmlElement* root() const { return document.RootElement(); }
    const TiXmlElement* child(const char* name) const { return root() ? root()->FirstChildElement(name) : nullptr; }
    TiXmlDocument document;
};

// Gives an empty string both for an element without children and for a null parent. Tests that
// must tell the two apart check the pointer themselves.
std::string childNames(const TiXmlElement* parent)
{
    std::string names;
    for (const TiXmlElement* e = parent ? parent->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
        names += std::string(names.empty() ? "" : " ") + e->Value();
    return names;
}

// Takes null for the element too, and gives "(none)" so that a missing attribute differs from an
// empty one, as with the speeds of a drive that lists none.
std::string attributeOr(const TiXmlElement* element, const char* name)
{
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? value : "(none)";
}

// Runs some parts on a root of their own and returns the printed text. The tests parse that text
// again instead of looking at the tree, so they check what a reader of the report would get. The
// null model stands for a disc without status.
std::string printedWith(const std::function<void(TiXmlElement&)>& parts)
{
    TiXmlElement root("orbx:disc");
    WriteDiscStatusReport(root, nullptr);
    parts(root);
    return orbx::PrintDiscReport(root);
}

// Every part of the format in one document: a closed two-track CD with the maker's write
// speeds, CD-Text of the disc and its tracks (markup characters and a non-ASCII letter among
// them), the three quick kinds the format lists (FAT and other data left out), an El Torito
// image and a UDF revision, and a maker without a name.
TEST(DiscReport, AWholeReportPrintsAsItsFixture)
{
    drivertest::FakeSessionTrackModel model;
    model.discType = kCdR;
    model.finalized = true;
    model.capacity = 359844;
    model.usable = 1000;
    // A negative number of remaining blocks, so the fixture also fixes how a sign is written.
    model.remaining = -5;
    model.sessions = {{6750, 6750, {{1, 150, 0, 20000, 2, 4, 1}, {2, 150, 20152, 5000, 0, 0, 3}}}};
    TiXmlElement root("orbx:disc");
    WriteDiscStatusReport(root, &model);

    // The order of these calls matters: each adds to the root, and the comparison at the end
    // covers the order of elements and attributes as well as their contents.
    orbx::AppendDeviceAddress(root, 1, 3);
    // The temporary Ref lives until the end of the full statement, so the raw pointer from get()
    // stays valid during the call, but not after it.
    orbx::AppendDriveSpeeds(root, writeSpeeds(kCdR, {704, 1408, 2816}).get());
    orbx::SetHeuristicBlank(root, false, 0);
    FakeCDText cdText;
    // The disc's three texts test three things: & and < > must be escaped, the a with diaeresis
    // must leave the wide string as the document's encoding has it, and the message is present but
    // empty.
    cdText.texts[0] = {{0x80, L"Tom & Jerry <live>"}, {0x81, L"Kätzchen"}, {0x85, L""}};
    // Track 1 is left without texts although the count passed below is 2, so the document also
    // shows a track that has none.
    cdText.texts[2] = {{0x85, L"last"}, {0x80, L"Two"}};
    orbx::AppendCDText(root, &cdText, 2);
    FakeBootImage image;
    image.id = L"BOOT";
    image.platform = 0xEF;
    // The table of the next test leaves out emulation 2, so in these tests the fixture alone
    // covers its name.
    image.emulation = 2;
    FakeFilesystemInfo filesystems;
    filesystems.bootImage = &image;
    filesystems.bootSector = 27;
    filesystems.bootSize = 2048;
    // Printed in hex digits, as 250; in decimal it would read 592.
    filesystems.udfRevision = 0x250;
    // Kinds 2 and 3 stand between the others, not at the end, so the report has to step over them
    // and go on.
    orbx::AppendFilesystems(root,
                            quickList({{0, 1}, {2, 2}, {1, 1}, {3, 2}, {4, 0}}).get(), &filesystems);
    FakeManufacturer maker;
    maker.id = L"MAKER1";
    maker.mediaId = L"R01";
    orbx::AppendManufacturer(root, &maker);

    const disctest::Bytes expected =
        disctest::readFile(disctest::windowsPathOf(ORBX_SOURCE_DIR "/tests/disc/data/disc-report.xml"));
    // Stops here if the fixture gave no bytes, rather than printing the whole report as a
    // difference from nothing.
    ASSERT_FALSE(expected.empty());
    // Compared as raw bytes, so even converted line ends in the fixture make this fail.
    EXPECT_EQ(orbx::PrintDiscReport(root), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(image.references, 1) << "the boot image is given back";
}

TEST(DiscReport, ValuesOutsideTheFormatsTablesAreWrittenAsTheirNumbers)
{
    struct Case {
        std::int32_t state;
        std::uint32_t platform, emulation;
        const char *stateText, *platformText, *typeText;
    };
    // Each row tests three tables at once. The first four stay inside them, the last two go past
    // their ends: state -2 keeps its sign, platform 0xEE becomes 238 in decimal, and emulation
    // 0xFFFFFFFF becomes 4294967295, so it is written unsigned.
    const Case cases[] = {
        {-1, 0, 0, "error", "x86", "noemulation"},  {0, 1, 1, "missing", "ppc", "120disk"},
        {1, 2, 3, "present", "mac", "288disk"},     {2, 0xEF, 4, "unknown", "efi", "harddisk"},
        {3, 3, 5, "3", "3", "5"},                   {-2, 0xEE, 0xFFFFFFFFu, "-2", "238", "4294967295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stateText);
        FakeBootImage image;
        image.platform = c.platform;
        image.emulation = c.emulation;
        // Sector, size and UDF revision keep their all-bits-set defaults, which the checks for a
        // missing location and size rely on.
        FakeFilesystemInfo filesystems;
        filesystems.bootImage = &image;
        const Parsed report(printedWith([&](TiXmlElement& root) {
            orbx::AppendFilesystems(root, quickList({{4, c.state}}).get(), &filesystems);
        }));
        const TiXmlElement* filesystem = report.child("orbx:filesystem");
        EXPECT_EQ(attributeOr(filesystem->FirstChildElement("orbx:joliet"), "state"), c.stateText);
        const TiXmlElement* eltorito = filesystem->FirstChildElement("orbx:eltorito");
        EXPECT_EQ(attributeOr(eltorito, "platform"), c.platformText);
        EXPECT_EQ(attributeOr(eltorito, "type"), c.typeText);
        EXPECT_EQ(attributeOr(eltorito, "id"), "(none)") << "an image without an identifier";
        EXPECT_EQ(attributeOr(eltorito, "location"), "(none)") << "all bits set: no location";
        EXPECT_EQ(attributeOr(eltorito, "size"), "(none)");
    }
}

TEST(DiscReport, CdTextIsDroppedWithoutTextsAndKeepsEveryTrackWithThem)
{
    struct Case {
        const char* what;
        std::map<std::int32_t, std::map<std::int32_t, std::wstring>> texts;
        std::string cdtextChildren;  // "(none)": no "orbx:cdtext"
    };
    // The track count passed is 3. A text of track 4 alone is therefore never reached and the part
    // is dropped. One text within the count is enough to keep the disc and all three tracks. The
    // last row shows that a text counts by being there, not by its length.
    const Case cases[] = {
        {"no text at all", {}, "(none)"},
        {"texts of tracks past the count only", {{4, {{0x80, L"four"}}}}, "(none)"},
        {"only track titles", {{1, {{0x80, L"one"}}}, {3, {{0x80, L"three"}}}},
         "orbx:cdtext-disc orbx:cdtext-track orbx:cdtext-track orbx:cdtext-track"},
        {"an empty disc text counts", {{0, {{0x82, L""}}}},
         "orbx:cdtext-disc orbx:cdtext-track orbx:cdtext-track orbx:cdtext-track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCDText cdText;
        cdText.texts = c.texts;
        const Parsed report(printedWith([&](TiXmlElement& root) { orbx::AppendCDText(root, &cdText, 3); }));
        const TiXmlElement* cdtext = report.child("orbx:cdtext");
        // A missing part is told from an empty one by the pointer, since childNames gives the same
        // for both.
        EXPECT_EQ(cdtext ? childNames(cdtext) : "(none)", c.cdtextChildren);
    }
    FakeCDText titles;
    // Track 2 is left out on purpose; the checks below find it as an empty element between the
    // other two.
    titles.texts = {{1, {{0x81, L"A"}, {0x80, L"T"}}}, {3, {{0x80, L"three"}}}};
    const Parsed report(printedWith([&](TiXmlElement& root) { orbx::AppendCDText(root, &titles, 3); }));
    const TiXmlElement* disc = report.child("orbx:cdtext")->FirstChildElement("orbx:cdtext-disc");
    EXPECT_EQ(childNames(disc), "");
    const TiXmlElement* first = disc->NextSiblingElement("orbx:cdtext-track");
    EXPECT_EQ(childNames(first), "title perfomer") << "pack-type order";
    // A track element carries no number, so its place is the only thing that tells which track it
    // is. That is why tracks without texts must keep their elements: dropping the empty second one
    // would turn track 3 into track 2.
    EXPECT_EQ(first->FirstAttribute(), nullptr);
    EXPECT_EQ(childNames(first->NextSiblingElement()), "");
    EXPECT_STREQ(first->NextSiblingElement()->NextSiblingElement()->FirstChildElement("title")->GetText(), "three");
    const Parsed none(printedWith([](TiXmlElement& root) { orbx::AppendCDText(root, nullptr, 3); }));
    EXPECT_EQ(none.child("orbx:cdtext"), nullptr);
}

TEST(DiscReport, TheFilesystemPartAlwaysStandsAndAUdfRevisionFindsOrMakesItsElement)
{
    struct Case {
        const char* what;
        std::vector<Quick> quick;
        bool withInformation;
        std::uint32_t revision;
        std::string children, udfAttributes;
    };
    // The third row lists UDF first and the report keeps that order, adding the version to the
    // listed element. In the fourth, kind 2 gets no element and the revision makes a UDF element
    // at the end, with a version but no state. In the last, the all-bits-set revision makes none.
    const Case cases[] = {
        {"nothing at all", {}, false, 0, "", "(none)"},
        {"the list without information", {{0, 1}, {1, 0}, {4, 1}}, false, 0,
         "orbx:iso9660 orbx:udf orbx:joliet", "state=missing "},
        {"a revision of the listed UDF entry", {{1, 1}, {0, 1}}, true, 0x102, "orbx:udf orbx:iso9660",
         "state=present version=102 "},
        {"a revision without a UDF entry", {{2, 2}, {0, 1}}, true, 0x250, "orbx:iso9660 orbx:udf", "version=250 "},
        {"no revision", {{0, 1}}, true, ~std::uint32_t(0), "orbx:iso9660", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFilesystemInfo filesystems;
        filesystems.udfRevision = c.revision;
        const Parsed report(printedWith([&](TiXmlElement& root) {
            // In both branches a temporary Ref made here lives until the call has returned, so the
            // enumeration is still there while it is read. An empty list is passed as a null
            // enumeration.
            orbx::AppendFilesystems(root, c.quick.empty() ? nullptr : quickList(c.quick).get(),
                                    c.withInformation ? &filesystems : nullptr);
        }));
        const TiXmlElement* filesystem = report.child("orbx:filesystem");
        ASSERT_NE(filesystem, nullptr);
        EXPECT_EQ(childNames(filesystem), c.children);
        const TiXmlElement* udf = filesystem->FirstChildElement("orbx:udf");
        // Starts as "(none)" only without a UDF element, so an element without attributes would
        // give an empty string. Each attribute ends in a space, which the expected texts therefore
        // have too, and their order counts.
        std::string attributes = udf ? "" : "(none)";
        for (const TiXmlAttribute* a = udf ? udf->FirstAttribute() : nullptr; a; a = a->Next())
            attributes += std::string(a->Name()) + "=" + a->Value() + " ";
        EXPECT_EQ(attributes, c.udfAttributes);
    }
}

TEST(DiscReport, SpeedsHeuristicModesAndTheMakersTexts)
{
    const struct {
        std::vector<std::int32_t> kbps;
        bool enumeration;
        const char* speeds;
    } speedCases[] = {
        {{704, 1408, 2816}, true, "4.0,8.0,16.0"},
        {{264}, true, "1.5"},
        {{}, true, ""},
        {{}, false, ""},
    };
    for (const auto& c : speedCases) {
        SCOPED_TRACE(c.speeds);
        const Parsed report(printedWith([&](TiXmlElement& root) {
            orbx::AppendDriveSpeeds(root, c.enumeration ? writeSpeeds(kCdR, c.kbps).get() : nullptr);
        }));
        EXPECT_EQ(attributeOr(report.child("orbx:drivespeeds"), "speeds"), c.speeds);
    }

    const struct {
        std::int32_t mode;
        const char* text;
    } modes[] = {{0, "detect"}, {1, "set-not-blank"}, {2, "set-blank"}, {7, "detect"}, {-1, "detect"}};
    for (const auto& m : modes) {
        // The blank state and the mode are separate arguments. The test sets the first for mode 2
        // alone, to match what the disc object does in that mode.
        const Parsed report(printedWith([&](TiXmlElement& root) { orbx::SetHeuristicBlank(root, m.mode == 2, m.mode); }));
        EXPECT_EQ(attributeOr(report.root(), "heuristically-blank-mode"), m.text) << m.mode;
        EXPECT_EQ(attributeOr(report.root(), "heuristically-blank"), m.mode == 2 ? "true" : "false");
    }

    FakeManufacturer named;
    named.id = L"ID";
    named.name = L"A Maker";
    FakeManufacturer bare;
    // Three calls must give two elements: one with the texts that are set, one without attributes
    // for an object whose texts are all null, and none for a null object.
    const Parsed report(printedWith([&](TiXmlElement& root) {
        orbx::AppendManufacturer(root, &named);
        orbx::AppendManufacturer(root, &bare);
        orbx::AppendManufacturer(root, nullptr);
    }));
    const TiXmlElement* first = report.child("orbx:manufacturer");
    EXPECT_EQ(attributeOr(first, "name"), "A Maker");
    EXPECT_EQ(attributeOr(first, "media-id"), "(none)");
    ASSERT_NE(first->NextSiblingElement(), nullptr);
    EXPECT_EQ(first->NextSiblingElement()->FirstAttribute(), nullptr);
    EXPECT_EQ(first->NextSiblingElement()->NextSiblingElement(), nullptr) << "no object, no element";
}

} // namespace
