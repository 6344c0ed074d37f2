// The ISO 9660 and Joliet cursors and their snapshots over hand-made directories and the
// shared test images.
#include "IsoCursorSupport.h"

#include "orbx/IString.h"
#include "fs/CFilesystemObject.h"
#include "fs/NamePattern.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbx;
using namespace fstest;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string testImage(const char* name) { return std::string(ORBX_TESTDATA_DIR) + "/libcdio/" + name; }

// A 2048-byte directory block with records placed one after the other or at given offsets.
struct Block {
    Bytes bytes = Bytes(2048);
    std::size_t end = 0;
    Block& add(const Bytes& record) { return at(end, record); }
    Block& at(std::size_t offset, const Bytes& record)
    {
        std::memcpy(bytes.data() + offset, record.data(), std::min(record.size(), 2048 - offset));
        end = offset + record.size();
        return *this;
    }
};

// Associated-file records (never listed) from the block's end so far up to offset.
void fillTo(Block& b, std::size_t offset, const std::string& id)
{
    while (b.end < offset) {
        const std::size_t left = offset - b.end;
        const std::size_t length = left > 250 ? (left - 250 < 40 ? 200 : 250) : left;
        Bytes r = DirectoryRecord(id, 30, 10, 4);
        r.resize(length);
        r[0] = std::uint8_t(length);
        b.add(r);
    }
}

Bytes file(const std::string& id, std::uint32_t extent = 30, std::uint32_t size = 100, std::uint8_t flags = 0)
{
    return DirectoryRecord(id, extent, size, flags);
}

// A root whose first block starts with "." and ".." of a directory of blocks blocks.
Block rootStart(std::size_t blocks = 1)
{
    Block b;
    b.add(DirectoryRecord(std::string(1, '\0'), kRootBlock, std::uint32_t(blocks * 2048), 2));
    b.add(DirectoryRecord(std::string(1, '\1'), kRootBlock, std::uint32_t(blocks * 2048), 2));
    return b;
}

std::vector<std::string> listRoot(const std::vector<Block>& blocks, const std::string& pattern = "*.*")
{
    std::vector<Bytes> raw;
    for (const Block& b : blocks)
        raw.push_back(b.bytes);
    IsoImage image(ImageWithRoot(raw));
    Ref<IFilesystemCursor> c = image.cursorAt(false, kRootBlock, pattern);
    return ListNames(c.get());
}

using Names = std::vector<std::string>;

TEST(IsoNamePattern, ConvertsWildcardsToAnAnchoredExpression)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* expression;
        std::int32_t options;
    } cases[] = {
        {L"*.*", L".*\\.?.*", 0},
        {L"*.*", L".*\\.?.*", 0},
        {L"", L"^$", 0},
        {L"*.TXT", L"^.*\\.TXT\\.?(;\\d+)?$", 1},
        {L"A?.", L"^A.\\.?\\.?(;\\d+)?$", 1},
        {L"A.*", L"^A\\.?.*\\.?(;\\d+)?$", 1},
        {L"$()+[]^{|}", L"^\\$\\(\\)\\+\\[\\]\\^\\{\\|\\}\\.?(;\\d+)?$", 1},
    };
    for (const Case& c : cases) {
        const NamePatternExpression e = ConvertNamePattern(c.pattern);
        EXPECT_EQ(e.expression, c.expression) << std::wstring(c.pattern).size();
        EXPECT_EQ(e.options, c.options);
    }
    EXPECT_EQ(ConvertNamePattern(L"*.*").expression, ConvertNamePattern(L"*.*").expression);
}

TEST(IsoNamePattern, MatchesWholeIdentifiersWithOrWithoutVersion)
{
    struct Case {
        const wchar_t* pattern;
        const wchar_t* identifier;
        bool matches;
    } cases[] = {
        {L"*.*", L"README", true},
        {L"*.*", L"A.TXT;1", true},
        {L"*.txt", L"A.TXT;1", true},
        {L"*.TXT", L"A.DOC;1", false},
        {L"", L"A;1", false},
        {L"COPYING", L"COPYING.;1", true},
        {L"COPYING.", L"COPYING.;1", true},
        {L"A.TXT", L"1A.TXT;1", false},
        {L"A.TXT", L"A.TXT;12", true},
        {L"A.TXT", L"A.TXTX;1", false},
        {L"A?.DOC", L"AB.DOC;1", true},
        {L"A?.DOC", L"ABC.DOC;1", false},
        {L"X(1)", L"X(1);1", true},
        {L"CAF*", L"CAF\u00C9.TXT;1", true},
        {L"caf\u00E9.txt", L"CAF\u00C9.TXT;1", true},
    };
    for (const Case& c : cases) {
        NamePatternRegEx e = CompileNamePattern(c.pattern);
        EXPECT_EQ(e->match(std::wstring(c.identifier)), c.matches)
            << "pattern " << std::wstring(c.pattern).size() << " on identifier of " << std::wstring(c.identifier).size();
    }
}

TEST(IsoCursorRecords, ListsOnlyRecordsInsideTheBlockRule)
{
    struct Case {
        const char* what;
        std::vector<Block> blocks;
        Names names;
    };
    Block zeroMidBlock = rootStart(2);
    zeroMidBlock.add(file("A;1")).end += 0;  // a length 0 follows A
    zeroMidBlock.at(zeroMidBlock.end + 40, file("HIDDEN;1"));
    Block pastEnd = rootStart(2);
    pastEnd.add(file("A;1"));
    fillTo(pastEnd, 2000, "F;1");
    {
        Bytes runs = file("RUNS;1");
        pastEnd.at(2000, runs);
        pastEnd.bytes[2000] = 100;  // 2000 + 100 > 2048
    }
    Block identifierPast = rootStart(2);
    {
        Bytes r = file("LONGNAME;1");
        r[32] = 40;  // 33 + 40 > the record's length
        identifierPast.add(r).add(file("AFTER;1"));
    }
    Block exactEnd = rootStart(2);
    exactEnd.add(file("A;1"));
    fillTo(exactEnd, 2048 - 60, "F;1");
    {
        Bytes last = file("EXACT;1");
        const std::size_t at = 2048 - 60;
        last.resize(60);
        last[0] = 60;
        exactEnd.at(at, last);
    }
    Block second;
    second.add(file("B;1"));
    Block shortLength = rootStart(2);
    shortLength.add(file("A;1"));
    shortLength.bytes[shortLength.end] = 20;  // below 33 ends the block
    shortLength.at(shortLength.end + 20, file("AFTER20;1"));

    Block onlyDots = rootStart();
    Block associated = rootStart();
    associated.add(file("ASSOC;1", 30, 10, 4)).add(file("PLAIN;1")).add(file("HIDDEN;1", 30, 10, 1));

    const Case cases[] = {
        {"only . and ..", {onlyDots}, {}},
        {"length 0 mid-block moves to the next block", {zeroMidBlock, second}, {"A", "B"}},
        {"a length byte running past 2048", {pastEnd, second}, {"A", "B"}},
        {"an identifier past its record", {identifierPast, second}, {"B"}},
        {"a record ending exactly at 2048", {exactEnd, second}, {"A", "EXACT", "B"}},
        {"a length byte below 33", {shortLength, second}, {"A", "B"}},
        {"associated files are skipped, hidden ones listed", {associated}, {"PLAIN", "HIDDEN"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listRoot(c.blocks), c.names) << c.what;
}

TEST(IsoCursorRecords, RootWithoutAValidSelfRecordListsNothing)
{
    struct Case {
        const char* what;
        void (*damage)(Bytes& first);
    } cases[] = {
        {"identifier not 0x00", [](Bytes& b) { b[33] = 5; }},
        {"length below 33", [](Bytes& b) { b[0] = 20; }},
        {"interleaved", [](Bytes& b) { b[27] = 1; }},
        {"identifier past the record", [](Bytes& b) { b[32] = 60; }},
    };
    for (const Case& c : cases) {
        Block root = rootStart();
        root.add(file("A;1"));
        c.damage(root.bytes);
        EXPECT_EQ(listRoot({root}), Names{}) << c.what;
    }
}

TEST(IsoCursorRecords, DamagedImagesAttachButTheirRootsListNothing)
{
    for (const char* name : {"bad-dir.iso", "malformed2.iso"}) {
        IsoImage image(readFile(testImage(name)));
        ASSERT_TRUE(image.volume()) << name;
        Ref<IFilesystemCursor> c = image.cursor(false, "*.*");
        ASSERT_TRUE(c) << name;
        EXPECT_FALSE(c->Next()) << name;
        EXPECT_TRUE(c->IsEnd()) << name;
    }
}

TEST(IsoCursor, PatternsSelectEntriesAndSubFoldersInheritThem)
{
    Block root = rootStart();
    root.add(file("A.TXT;1")).add(file("1A.TXT;1")).add(file("B.DOC;1")).add(file("COPYING.;1"))
        .add(DirectoryRecord("SUB", kRootBlock + 1, 2048, 2));
    Block sub;
    sub.add(DirectoryRecord(std::string(1, '\0'), kRootBlock + 1, 2048, 2));
    sub.add(DirectoryRecord(std::string(1, '\1'), kRootBlock, 2048, 2));
    sub.add(file("C.TXT;1")).add(file("D.BIN;1"));
    IsoImage image(ImageWithRoot({root.bytes, sub.bytes}));

    EXPECT_EQ(ListNames(image.cursorAt(false, kRootBlock, "*.TXT").get()), (Names{"A.TXT", "1A.TXT"}));
    EXPECT_EQ(ListNames(image.cursorAt(false, kRootBlock, "").get()), Names{});
    EXPECT_EQ(ListNames(image.cursorAt(false, kRootBlock, "COPYING").get()), Names{"COPYING."});
    EXPECT_EQ(ListNames(image.cursorAt(false, kRootBlock, "A.TXT").get()), Names{"A.TXT"});

    Ref<IFilesystemCursor> all = image.cursorAt(false, kRootBlock, "*.*");
    Ref<IFilesystemCursor> txt = image.cursorAt(false, kRootBlock, "*.TXT");
    while (all->Next() && !all->IsFolder()) {}
    ASSERT_TRUE(all->IsFolder());
    EXPECT_EQ(all->GetSize(), 0u);
    EXPECT_EQ(take(all->GetURI()), "embobj:image.iso#fs@0:/iso9660/SUB");
    Ref<IFilesystemCursor> children = Ref<IFilesystemCursor>::adopt(all->OpenChildren());
    EXPECT_EQ(ListNames(children.get()), (Names{"C.TXT", "D.BIN"}));
    // The same folder under *.TXT: reached through a cursor of that pattern it lists .TXT only.
    Ref<IFilesystemCursor> sub2 = image.cursorAt(false, kRootBlock + 1, "*.TXT");
    EXPECT_EQ(ListNames(sub2.get()), Names{"C.TXT"});
    EXPECT_FALSE(txt->OpenChildren());
}

TEST(IsoCursor, NextAfterTheEndAndResetStartAgain)
{
    Block root = rootStart();
    root.add(file("A;1")).add(file("B;1"));
    IsoImage image(ImageWithRoot({root.bytes}));
    Ref<IFilesystemCursor> c = image.cursorAt(false, kRootBlock, "*.*");
    EXPECT_EQ(ListNames(c.get()), (Names{"A", "B"}));
    EXPECT_EQ(ListNames(c.get()), (Names{"A", "B"}));
    ASSERT_TRUE(c->Next());
    EXPECT_TRUE(c->Reset());
    EXPECT_TRUE(c->IsEnd());
    EXPECT_EQ(ListNames(c.get()), (Names{"A", "B"}));
    ASSERT_TRUE(c->Next());
    c->Close();
    EXPECT_TRUE(c->IsEnd());
    EXPECT_EQ(ListNames(c.get()), (Names{"A", "B"}));
}

TEST(IsoCursor, FileUriExtentsAndSnapshots)
{
    Block root = rootStart();
    root.add(file("DATA.BIN;1", 20, 3000)).add(file("EMPTY.BIN;1", 25, 0));
    IsoImage image(ImageWithRoot({root.bytes}));
    Ref<IFilesystemCursor> c = image.cursorAt(false, kRootBlock, "*.*");

    ASSERT_TRUE(c->Next());
    EXPECT_EQ(take(c->GetURI()), "embobj:image.iso#flat:slice(40960,3000)");
    EXPECT_EQ(c->GetSize(), 3000u);
    Ref<IFilesystemObjectExtents> extents = queryAs<IFilesystemObjectExtents>(c.get(), iid::FilesystemObjectExtents);
    ASSERT_TRUE(extents);
    ASSERT_TRUE(extents->PrepareExtents());
    EXPECT_EQ(extents->GetBlockSize(), 2048u);
    EXPECT_EQ(extents->GetExtentCount(), 1u);
    EXPECT_EQ(extents->GetExtentOffset(0), 40960u);
    EXPECT_EQ(extents->GetExtentLength(0), 3000u);
    Ref<IISOFilesystemObject> iso = queryAs<IISOFilesystemObject>(c.get(), iid::ISOFilesystemObject);
    ASSERT_TRUE(iso);
    EXPECT_EQ(take(iso->GetISOName()), "DATA.BIN;1");

    Ref<IFilesystemObject> snapshot = Ref<IFilesystemObject>::adopt(c->Clone());
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(take(snapshot->GetURI()), "embobj:image.iso#flat:slice(40960,3000)");
    EXPECT_EQ(take(snapshot->GetName()), "DATA.BIN");

    ASSERT_TRUE(c->Next());
    EXPECT_EQ(take(c->GetURI()), "embobj:image.iso#flat:slice(51200,0)");
    EXPECT_EQ(extents->GetExtentCount(), 0u);
    Ref<IFilesystemObject> empty = Ref<IFilesystemObject>::adopt(c->Clone());
    Ref<IFilesystemObjectExtents> emptyExtents =
        queryAs<IFilesystemObjectExtents>(empty.get(), iid::FilesystemObjectExtents);
    ASSERT_TRUE(emptyExtents);
    EXPECT_EQ(emptyExtents->GetExtentCount(), 1u);
    EXPECT_EQ(emptyExtents->GetExtentOffset(0), 51200u);
    EXPECT_EQ(emptyExtents->GetExtentLength(0), 0u);

    // Clone of a snapshot: the same locator and name objects, its own copy of the extents.
    Ref<IFilesystemObject> copy = Ref<IFilesystemObject>::adopt(snapshot->Clone());
    Ref<IString> n1 = Ref<IString>::adopt(snapshot->GetName());
    Ref<IString> n2 = Ref<IString>::adopt(copy->GetName());
    EXPECT_EQ(n1.get(), n2.get());
    Ref<IString> u1 = Ref<IString>::adopt(snapshot->GetURI());
    Ref<IString> u2 = Ref<IString>::adopt(copy->GetURI());
    EXPECT_STREQ(u1->GetA(), u2->GetA());
    auto* a = static_cast<CFilesystemObject*>(snapshot.get());
    auto* b = static_cast<CFilesystemObject*>(copy.get());
    EXPECT_NE(a, b);
    EXPECT_EQ(b->GetExtentCount(), 1u);
    EXPECT_EQ(b->GetExtentOffset(0), 40960u);
    Ref<IISOFilesystemObject> isoCopy = queryAs<IISOFilesystemObject>(copy.get(), iid::ISOFilesystemObject);
    ASSERT_TRUE(isoCopy);
    EXPECT_EQ(take(isoCopy->GetISOName()), "DATA.BIN;1");

    // Past the end: an empty snapshot, which answers no identifier.
    EXPECT_FALSE(c->Next());
    Ref<IFilesystemObject> none = Ref<IFilesystemObject>::adopt(c->Clone());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->IsEnd());
    EXPECT_EQ(take(none->GetURI()), "<null>");
    Ref<IFilesystemObjectExtents> noneExtents = queryAs<IFilesystemObjectExtents>(none.get(), iid::FilesystemObjectExtents);
    ASSERT_TRUE(noneExtents);
    EXPECT_EQ(noneExtents->GetExtentCount(), 0u);
    EXPECT_FALSE(queryAs<IISOFilesystemObject>(none.get(), iid::ISOFilesystemObject));
    EXPECT_FALSE(c->GetURI());
    EXPECT_EQ(c->GetSize(), 0u);
}

TEST(IsoCursor, MultiExtentFileIsOneEntryWithAnExtentPerRecord)
{
    IsoImage image(readFile(testImage("multi_extent_8k.iso")));
    Ref<IFilesystemCursor> c = image.cursor(false, "*.*");
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->Next());
    EXPECT_EQ(take(c->GetName()), "MULTI_EXTENT_FILE.");
    EXPECT_EQ(c->GetSize(), 54305u);
    Ref<IFilesystemObjectExtents> e = queryAs<IFilesystemObjectExtents>(c.get(), iid::FilesystemObjectExtents);
    ASSERT_EQ(e->GetExtentCount(), 7u);
    for (std::uint64_t k = 0; k < 7; ++k) {
        EXPECT_EQ(e->GetExtentOffset(k), (33 + 4 * k) * 2048);
        EXPECT_EQ(e->GetExtentLength(k), k < 6 ? 8192u : 5153u);
    }
    EXPECT_EQ(take(c->GetURI()),
              "embobj:image.iso#flat:slice(67584,8192)slice(75776,8192)slice(83968,8192)slice(92160,8192)"
              "slice(100352,8192)slice(108544,8192)slice(116736,5153)");
    EXPECT_FALSE(c->Next());
}

TEST(IsoCursor, JolietNamesTimesAndIdentifiers)
{
    IsoImage image(readFile(testImage("joliet.iso")));
    Ref<IFilesystemCursor> iso = image.cursor(false, "COPYING", "LIBCDIO");
    ASSERT_TRUE(iso);
    ASSERT_TRUE(iso->Next());
    EXPECT_EQ(take(iso->GetName()), "COPYING.");
    Ref<IISOFilesystemObject> isoName = queryAs<IISOFilesystemObject>(iso.get(), iid::ISOFilesystemObject);
    EXPECT_EQ(take(isoName->GetISOName()), "COPYING.;1");
    FileTimeValue t{};
    EXPECT_EQ(iso->GetTime(&t, 2), &t);
    // 2004-03-12 07:18:03 UTC, recorded at -5 h.
    EXPECT_EQ(t.localOffset, -5 * 3600 * 1000000000ll);
    EXPECT_EQ(t.utc, 12723549483ull * 1000000000ull);

    Ref<IFilesystemCursor> joliet = image.cursor(true, "copying", "libcdio");
    ASSERT_TRUE(joliet);
    ASSERT_TRUE(joliet->Next());
    EXPECT_EQ(take(joliet->GetName()), "COPYING");
    Ref<IISOFilesystemObject> jolietName = queryAs<IISOFilesystemObject>(joliet.get(), iid::ISOFilesystemObject);
    EXPECT_EQ(takeW(jolietName->GetISOName()), L"COPYING");
    FileTimeValue tj{};
    joliet->GetTime(&tj, 0);
    EXPECT_EQ(tj.utc, t.utc);
}

TEST(IsoCursor, OffsetSessionReadsTheSameAsTheImageStart)
{
    const Bytes bytes = readFile(testImage("multi_extent_8k_emul_toc_padded.iso"));
    auto listing = [&](std::uint64_t offset) {
        IsoImage image(bytes, offset);
        Ref<IFilesystemCursor> c = image.cursor(false, "*.*");
        std::vector<std::string> rows;
        while (c && c->Next()) {
            Ref<IFilesystemObjectExtents> e = queryAs<IFilesystemObjectExtents>(c.get(), iid::FilesystemObjectExtents);
            std::string row = take(c->GetName()) + " " + std::to_string(c->GetSize());
            for (std::uint64_t k = 0; k < e->GetExtentCount(); ++k)
                row += " " + std::to_string(e->GetExtentOffset(k));
            rows.push_back(row);
        }
        return rows;
    };
    const auto atZero = listing(0);
    ASSERT_EQ(atZero.size(), 1u);
    EXPECT_EQ(atZero, listing(65536));
}

// The slots that hosts call, through the raw tables.
TEST(IsoCursor, SlotsOfTheCursorAndItsSnapshot)
{
    Block root = rootStart();
    root.add(file("A.TXT;1", 20, 3000));
    IsoImage image(ImageWithRoot({root.bytes}));
    Ref<IFilesystemCursor> c = image.cursorAt(false, kRootBlock, "*.*");
    using Slot = void*;
    auto table = [](void* object) { return *reinterpret_cast<Slot**>(object); };
    auto next = reinterpret_cast<bool(__thiscall*)(void*)>(table(c.get())[12]);
    ASSERT_TRUE(next(c.get()));
    const std::uint8_t id[] = {'A', '.', 'T', 'X', 'T', ';', '1'};
    auto match = reinterpret_cast<bool(__thiscall*)(void*, const std::uint8_t*, std::uint8_t)>(table(c.get())[15]);
    EXPECT_TRUE(match(c.get(), id, sizeof id));
    auto size = reinterpret_cast<std::uint64_t(__thiscall*)(void*)>(table(c.get())[6]);
    EXPECT_EQ(size(c.get()), 3000u);
    Ref<IFilesystemObjectExtents> e = queryAs<IFilesystemObjectExtents>(c.get(), iid::FilesystemObjectExtents);
    auto offset = reinterpret_cast<std::uint64_t(__thiscall*)(void*, std::uint64_t)>(table(e.get())[8]);
    EXPECT_EQ(offset(e.get(), 0), 40960u);
    Ref<IISOFilesystemObject> iso = queryAs<IISOFilesystemObject>(c.get(), iid::ISOFilesystemObject);
    auto isoName = reinterpret_cast<IString*(__thiscall*)(void*)>(table(iso.get())[3]);
    EXPECT_EQ(take(isoName(iso.get())), "A.TXT;1");
    Ref<IFilesystemObject> snapshot = Ref<IFilesystemObject>::adopt(c->Clone());
    auto isFolder = reinterpret_cast<bool(__thiscall*)(void*)>(table(snapshot.get())[7]);
    EXPECT_FALSE(isFolder(snapshot.get()));
}

} // namespace

namespace {

// genisoimage's level-4 volume with "café.txt" recorded in ISO 8859-1 (byte 0xE9).
TEST(IsoCursor, IdentifiersWithBytesFrom0x80AreMatched)
{
    const std::string dir = ORBX_FS_ISO_FIXTURES;
    if (dir.empty())
        GTEST_SKIP() << "genisoimage was missing at build time";
    IsoImage image(readFile(dir + "/cafe.iso"));
    Ref<IFilesystemCursor> all = image.cursor(false, "*.*");
    ASSERT_TRUE(all);
    EXPECT_EQ(ListNames(all.get()).size(), 2u);
    Ref<IFilesystemCursor> cafe = image.cursor(false, "CAF*");
    ASSERT_TRUE(cafe->Next());
    if (ansiIsWindows1252()) {
        EXPECT_EQ(takeW(cafe->GetName()), L"caf\u00e9.txt");
    }
    EXPECT_EQ(cafe->GetSize(), 9u);
    EXPECT_FALSE(cafe->Next());
}

} // namespace

namespace {

std::string ucs2(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        out.push_back(char(c >> 8));
        out.push_back(char(c & 0xFF));
    }
    return out;
}

// Joliet folders are named in their URI by the UTF-8 form of the name, as the enumerator
// decodes Joliet paths.
TEST(IsoCursor, JolietFolderUriEscapesTheUtf8Name)
{
    Block root = rootStart();
    root.add(DirectoryRecord(ucs2(L"Caf\u00e9"), kRootBlock, 2048, 2));
    root.add(DirectoryRecord(ucs2(L"notes.txt;1"), 30, 5, 0));
    IsoImage image(ImageWithRoot({root.bytes}));
    Ref<IFilesystemCursor> c = image.cursorAt(true, kRootBlock, "*.*");
    ASSERT_TRUE(c->Next());
    EXPECT_TRUE(c->IsFolder());
    EXPECT_EQ(take(c->GetURI()), "embobj:image.iso#fs@0:/joliet/Caf%c3%a9");
    EXPECT_EQ(takeW(c->GetName()), L"Caf\u00e9");
    ASSERT_TRUE(c->Next());
    EXPECT_EQ(take(c->GetName()), "notes.txt");
    Ref<IISOFilesystemObject> iso = queryAs<IISOFilesystemObject>(c.get(), iid::ISOFilesystemObject);
    EXPECT_EQ(takeW(iso->GetISOName()), L"notes.txt;1");
    Ref<IFilesystemCursor> txt = image.cursorAt(true, kRootBlock, "*.TXT");
    EXPECT_EQ(ListNames(txt.get()), Names{"notes.txt"});
}

} // namespace
