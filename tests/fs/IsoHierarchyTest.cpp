// Directory hierarchies of a build: record tables and their records, produced on demand,
// the breadth-first numbering and the path tables, over small trees in a fresh sector space.
#include "FsTestStreams.h"
#include "FsTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/OrbxExports.h"
#include "fs/CISODirectory.h"
#include "fs/CISODirectoryHierachy.h"
#include "fs/CISODirectoryRecordTable.h"
#include "fs/CISOFile.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOPathTable.h"
#include "fs/CISOVolume.h"
#include "fs/FilePlacement.h"
#include "orbx/INameConverter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace orbx;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Hierarchy = CISOVolume::CISODirectoryHierachy;
using Table = CISOVolume::CISODirectoryRecordTable;

// A converter that writes the name's narrow text as it stands (or as UCS-2 big-endian),
// so a test chooses the identifiers that are sorted.
class IdentityConverter final : public CInterface_Impl<INameConverter, 0> {
public:
    explicit IdentityConverter(bool wide) : wide_(wide) {}
    std::uint32_t GetConvertedLength(std::uint32_t, IString* name, std::int32_t) override
    {
        return name ? name->GetLength() * (wide_ ? 2 : 1) : 0;
    }
    bool ConvertName(std::uint32_t, std::uint8_t* out, IString* name, std::int32_t) override
    {
        const char* a = name->GetA();
        for (std::uint32_t i = 0; i < name->GetLength(); ++i) {
            if (wide_)
                out[2 * i] = 0, out[2 * i + 1] = std::uint8_t(a[i]);
            else
                out[i] = std::uint8_t(a[i]);
        }
        return true;
    }
    IString* ConvertToString(std::uint32_t, IString*, std::int32_t) override { return nullptr; }
    void DeletingDestructor(std::uint32_t) override { delete this; }
    IString* ConvertToStringWithoutVersion(std::uint32_t, IString*, std::int32_t) override { return nullptr; }
    void ReserveName(IString*) override {}

private:
    bool wide_;
};

class IdentityFactory final : public CInterface_Impl<INameConverterFactory, 0> {
public:
    explicit IdentityFactory(bool wide) : wide_(wide) {}
    INameConverter* CreateNameConverter() override { return new IdentityConverter(wide_); }
    void DeletingDestructor(std::uint32_t) override { delete this; }

private:
    bool wide_;
};

struct Build {
    Ref<CISOFilesystem> fs;
    Ref<IVolume> face;
    CISOVolume* v = nullptr;
    Ref<IDirectory> root;
    std::unique_ptr<Hierarchy> h;

    explicit Build(std::uint32_t flags)
    {
        fs = Ref<CISOFilesystem>::adopt(new CISOFilesystem(fstest::manager(), flags));
        face = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
        void* p = nullptr;
        face->QueryInterface(kCISOVolumeIdentity, &p);
        v = static_cast<CISOVolume*>(p);
        v->Release();
        root = Ref<IDirectory>::adopt(face->GetRootDirectory());
    }
    // Lays the tree out from sector 20 in a space of sectors sectors (-1: open).
    bool layOut(INameConverterFactory* factory, bool joliet = false, std::int32_t sectors = -1)
    {
        v->CollectDirectories();
        const bool xa = v->GetFlags() & 0x20;
        v->GetAllocator()->Init(xa ? 2336 : 2048, 20, sectors);
        std::uint8_t* descriptor = const_cast<std::uint8_t*>(joliet ? v->GetJolietDescriptor() : v->GetPrimaryDescriptor());
        if (joliet)
            h = std::make_unique<CISOVolume::CISOJolietDirectoryHierachy>(fstest::manager(), fs.get(), v, 1, factory,
                                                                          descriptor, 0);
        else
            h = std::make_unique<Hierarchy>(fstest::manager(), fs.get(), v, 0, factory, descriptor, 0);
        h->AllocateRecordTables();
        return h->BuildTables();
    }
    bool layOutLevel1() { return layOut(Ref<INameConverterFactory>::adopt(fs->CreateLevel1NameConverterFactory()).get()); }
    void file(IDirectory* d, const char* name, std::size_t bytes = 1)
    {
        Ref<IReadStream> s = Ref<IReadStream>::adopt(new fstest::BytesReadStream(Bytes(bytes, 1)));
        Ref<IFile>::adopt(d->AddFile(fstest::str(name).get(), s.get()));
    }
};

Bytes readAll(IReadStream* s)
{
    Bytes out(std::size_t(s->GetSize()));
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(s->ReadExact(out.data(), std::uint32_t(out.size())));
    return out;
}

Bytes recordsOf(Table* t)
{
    Ref<IReadStream> s = Ref<IReadStream>::adopt(t->GetDataStream());
    return readAll(s.get());
}

std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint32_t be32(const std::uint8_t* p) { return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

struct Record {
    std::size_t at;
    std::string id;
    std::uint32_t extent, size;
    std::uint8_t flags;
};

// Records sector by sector: a zero length byte ends a sector's records.
std::vector<Record> walk(const Bytes& b)
{
    std::vector<Record> out;
    for (std::size_t sector = 0; sector < b.size(); sector += 2048)
        for (std::size_t at = sector; at < sector + 2048 && b[at] != 0; at += b[at]) {
            EXPECT_LE(at + b[at], sector + 2048) << "a record crosses a sector end";
            out.push_back({at, std::string(reinterpret_cast<const char*>(&b[at + 33]), b[at + 32]), le32(&b[at + 2]),
                           le32(&b[at + 10]), b[at + 25]});
            EXPECT_EQ(be32(&b[at + 6]), out.back().extent) << "both byte orders";
        }
    return out;
}

std::vector<std::string> ids(const std::vector<Record>& rs, std::size_t from = 2)
{
    std::vector<std::string> out;
    for (std::size_t i = from; i < rs.size(); ++i)
        out.push_back(rs[i].id);
    return out;
}

} // namespace

TEST(IsoHierarchy, AnEmptyRootHoldsOnlyItsTwoRecords)
{
    for (std::uint32_t flags : {0x01u, 0x21u}) {
        Build b(flags);
        ASSERT_TRUE(b.layOutLevel1()) << flags;
        Table* root = b.h->GetRecordTable(0);
        EXPECT_EQ(root->GetSize(), 2048u);
        EXPECT_EQ(root->GetDirectoryNumber(), 1);
        Ref<IReadStream> s = Ref<IReadStream>::adopt(root->GetDataStream());
        const bool xa = flags & 0x20;
        EXPECT_EQ(s->GetSize(), xa ? 2336u : 2048u);
        Bytes out = readAll(s.get());
        if (xa)  // the records are the user data of a form 1 sector
            out = Bytes(out.begin() + 8, out.begin() + 8 + 2048);
        const std::size_t dot = xa ? 48 : 34;
        EXPECT_EQ(out[0], dot);
        EXPECT_EQ(out[dot], dot);
        EXPECT_EQ(out[33], 0);
        EXPECT_EQ(out[dot + 33], 1) << "the root's .. is 0x01";
        EXPECT_EQ(le32(&out[2]), root->GetLocation());
        EXPECT_EQ(le32(&out[dot + 2]), root->GetLocation()) << ".. repeats the root";
        EXPECT_EQ(le32(&out[dot + 10]), 2048u);
        EXPECT_EQ(out[25], 2);
        EXPECT_EQ(Bytes(out.begin() + 2 * dot, out.end()), Bytes(2048 - 2 * dot, 0)) << flags;
        if (xa) {
            EXPECT_EQ(out[34 + 4], 0x8D);
            EXPECT_EQ(out[34 + 5], 0x55);
            EXPECT_EQ(out[34 + 6], 'X');
        }
    }
}

TEST(IsoHierarchy, RecordsKeepToTheirSectors)
{
    // 22 directories of 42-byte records and 22 files of 48-byte records fill the first
    // sector exactly (68 + 924 + 1056 = 2048); the next file starts sector 2 at its start.
    Build exact(0x02);
    for (int i = 0; i < 22; ++i) {
        Ref<IDirectory>::adopt(exact.root->AddDirectory(fstest::str(("D000000" + std::string(1, char('A' + i))).c_str()).get()));
        exact.file(exact.root.get(), ("F" + std::to_string(1000000 + i) + ".TXT;1").c_str());
    }
    exact.file(exact.root.get(), "Z.TXT;1");
    Ref<INameConverterFactory> identity = Ref<INameConverterFactory>::adopt(new IdentityFactory(false));
    ASSERT_TRUE(exact.layOut(identity.get()));
    Table* root = exact.h->GetRecordTable(0);
    EXPECT_EQ(root->GetSize(), 4096u);
    const std::vector<Record> rs = walk(recordsOf(root));
    ASSERT_EQ(rs.size(), 2u + 45);
    EXPECT_EQ(rs[45].at + 48, 2048u) << "the 45th record ends at the sector end";
    EXPECT_EQ(rs[46].at, 2048u);
    EXPECT_EQ(rs[46].id, "Z.TXT;1");

    // 41 files of 48 bytes end at 2036: the 42nd starts the next sector, 12 zeros between.
    Build crossing(0x02);
    for (int i = 0; i < 42; ++i)
        crossing.file(crossing.root.get(), ("F" + std::to_string(1000000 + i) + ".TXT;1").c_str());
    ASSERT_TRUE(crossing.layOut(identity.get()));
    const Bytes out = recordsOf(crossing.h->GetRecordTable(0));
    const std::vector<Record> cs = walk(out);
    ASSERT_EQ(cs.size(), 44u);
    EXPECT_EQ(cs[42].at, 2036u - 48);
    EXPECT_EQ(cs[43].at, 2048u);
    EXPECT_EQ(Bytes(out.begin() + 2036, out.begin() + 2048), Bytes(12, 0));
}

TEST(IsoHierarchy, PrimaryAndJolietOrder)
{
    struct Case {
        bool wide;
        std::vector<const char*> names;
        std::vector<std::string> sorted;
    } cases[] = {
        {false, {"AA;1", "A.B;1", "A;1", "B;1", "A;2"}, {"A;2", "A;1", "A.B;1", "AA;1", "B;1"}},
        {false, {"A.C;1", "A.B;1", "A.;1"}, {"A.;1", "A.B;1", "A.C;1"}},
        // Bytes compare unsigned: one above 0x7F sorts after every ASCII letter.
        {false, {"\xC9;1", "ZZ.A;1", "Z.B;1", "Z;1"}, {"Z;1", "Z.B;1", "ZZ.A;1", "\xC9;1"}},
    };
    for (const Case& c : cases) {
        Build b(0x02);
        for (const char* n : c.names)
            b.file(b.root.get(), n);
        Ref<INameConverterFactory> f = Ref<INameConverterFactory>::adopt(new IdentityFactory(c.wide));
        ASSERT_TRUE(b.layOut(f.get()));
        EXPECT_EQ(ids(walk(recordsOf(b.h->GetRecordTable(0)))), c.sorted);
    }
    // Joliet: big-endian UCS-2 bytes, a proper prefix first.
    Build j(0x09);
    for (const char* n : {"ab", "b", "a", "aB"})
        Ref<IDirectory>::adopt(j.root->AddDirectory(fstest::str(n).get()));
    Ref<INameConverterFactory> wide = Ref<INameConverterFactory>::adopt(new IdentityFactory(true));
    ASSERT_TRUE(j.layOut(wide.get(), true));
    std::vector<std::string> narrow;
    for (const std::string& id : ids(walk(recordsOf(j.h->GetRecordTable(0))))) {
        std::string s;
        for (std::size_t k = 1; k < id.size(); k += 2)
            s += id[k];
        narrow.push_back(s);
    }
    EXPECT_EQ(narrow, (std::vector<std::string>{"a", "aB", "ab", "b"}));
}

// A folder of hundreds of children: their identifiers outgrow every buffer a few would
// fit in, and the order must still be the one a folder of five gets.
TEST(IsoHierarchy, AFolderOfManyChildrenSortsAsAFewDo)
{
    // By construction in order: per base name the version-only records, higher version
    // first, then the extensions.
    std::vector<std::string> sorted;
    for (int i = 0; i < 150; ++i) {
        char base[8];
        std::snprintf(base, sizeof base, "A%03d", i);
        for (const char* tail : {";2", ";1", ".B;1", ".C;12", ".C;3"})
            sorted.push_back(base + std::string(tail));
    }
    // Inserted in a fixed scramble: 7 is prime to the count, so every one comes once.
    const std::size_t n = sorted.size();
    ASSERT_NE(n % 7, 0u);
    Build b(0x02);
    for (std::size_t k = 0; k < n; ++k)
        b.file(b.root.get(), sorted[k * 7 % n].c_str());
    Ref<INameConverterFactory> narrow = Ref<INameConverterFactory>::adopt(new IdentityFactory(false));
    ASSERT_TRUE(b.layOut(narrow.get()));
    EXPECT_EQ(ids(walk(recordsOf(b.h->GetRecordTable(0)))), sorted);

    Build j(0x09);
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i)
        names.push_back("d" + std::to_string(1000 + i));
    for (std::size_t k = 0; k < names.size(); ++k)
        Ref<IDirectory>::adopt(j.root->AddDirectory(fstest::str(names[k * 7 % names.size()].c_str()).get()));
    Ref<INameConverterFactory> wide = Ref<INameConverterFactory>::adopt(new IdentityFactory(true));
    ASSERT_TRUE(j.layOut(wide.get(), true));
    std::vector<std::string> got;
    for (const std::string& id : ids(walk(recordsOf(j.h->GetRecordTable(0))))) {
        std::string s;
        for (std::size_t k = 1; k < id.size(); k += 2)
            s += id[k];
        got.push_back(s);
    }
    EXPECT_EQ(got, names);
}

TEST(IsoHierarchy, CollidingNamesAgreeInSizesAndRecords)
{
    Build b(0x01);
    Ref<IDirectory> d = Ref<IDirectory>::adopt(b.root->AddDirectory(fstest::str("DOCS").get()));
    b.file(d.get(), "LONGFILENAME1.TXT");
    b.file(d.get(), "LONGFILENAME2.TXT");
    ASSERT_TRUE(b.layOutLevel1());
    Table* docs = b.h->GetRecordTable(1);
    const std::vector<Record> rs = walk(recordsOf(docs));
    EXPECT_EQ(ids(rs), (std::vector<std::string>{"LONGFIL2.TXT;1", "LONGFILE.TXT;1"}));
    // The root's record of DOCS and DOCS's "." give the table's size and place.
    const std::vector<Record> top = walk(recordsOf(b.h->GetRecordTable(0)));
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[2].id, "DOCS");
    EXPECT_EQ(top[2].extent, docs->GetLocation());
    EXPECT_EQ(top[2].size, docs->GetSize());
    EXPECT_EQ(top[2].flags, 2);
    EXPECT_EQ(rs[0].extent, docs->GetLocation());
    EXPECT_EQ(rs[1].extent, b.h->GetRecordTable(0)->GetLocation());
    // A second production writes the same bytes.
    EXPECT_EQ(recordsOf(docs), recordsOf(docs));
}

TEST(IsoHierarchy, FilesGetTheirReportedLocationAndOfFourGiBTwoSections)
{
    Build b(0x01);
    CISODirectory* root = static_cast<CISODirectory*>(NodeOf(b.root.get()));
    Ref<IFile> big = Ref<IFile>::adopt(root->AddFileWithSize(fstest::str("BIG.BIN").get(), -1, 4'294'967'297ull));
    b.file(b.root.get(), "SMALL.TXT", 3000);
    ASSERT_TRUE(b.layOutLevel1());
    b.h->SetFileLocation(NodeOf(big.get()), 1000);
    Ref<IEnum> e = Ref<IEnum>::adopt(b.root->EnumChildren(2));
    e->Next(iid::Node)->Release();
    Ref<IInterface> small = Ref<IInterface>::adopt(e->Next(iid::Node));
    b.h->SetFileLocation(NodeOf(small.get()), 2000);

    const Bytes out = recordsOf(b.h->GetRecordTable(0));
    const std::vector<Record> rs = walk(out);
    ASSERT_EQ(rs.size(), 5u);
    EXPECT_EQ(rs[2].id, "BIG.BIN;1");
    EXPECT_EQ(rs[2].extent, 1000u);
    EXPECT_EQ(rs[2].size, 0xFFFFF800u);
    EXPECT_EQ(rs[2].flags, 0x80) << "more sections follow";
    EXPECT_EQ(rs[3].id, "BIG.BIN;1");
    EXPECT_EQ(rs[3].extent, 1000u + 0x1FFFFF);
    EXPECT_EQ(rs[3].size, 2049u);
    EXPECT_EQ(rs[3].flags, 0);
    EXPECT_EQ(rs[4].id, "SMALL.TXT;1");
    EXPECT_EQ(rs[4].extent, 2000u);
    EXPECT_EQ(rs[4].size, 3000u);
    EXPECT_EQ(Table::SectionCount(0xFFFFFFFFull), 1u);
    EXPECT_EQ(Table::SectionCount(0x100000000ull), 2u);
}

TEST(IsoHierarchy, PathTablesInBothByteOrders)
{
    {
        Build b(0x01);
        ASSERT_TRUE(b.layOutLevel1());
        for (bool typeL : {true, false}) {
            CISOVolume::CISOPathTable* t = b.h->GetPathTable(typeL);
            EXPECT_EQ(t->GetSize(), 10u);
            Ref<IReadStream> s = Ref<IReadStream>::adopt(t->GetDataStream());
            const Bytes out = readAll(s.get());
            ASSERT_EQ(out.size(), 2048u);
            const std::uint32_t lba = b.h->GetRecordTable(0)->GetLocation();
            const Bytes want = typeL ? Bytes{1, 0, std::uint8_t(lba), std::uint8_t(lba >> 8), 0, 0, 1, 0, 0, 0}
                                     : Bytes{1, 0, 0, 0, std::uint8_t(lba >> 8), std::uint8_t(lba), 0, 1, 0, 0};
            EXPECT_EQ(Bytes(out.begin(), out.begin() + 10), want) << typeL;
        }
        EXPECT_NE(b.h->GetPathTableBlock(true), b.h->GetPathTableBlock(false));
    }
    // Breadth-first: root, then B and CC sorted, then the children of B.
    Build b(0x01);
    Ref<IDirectory> cc = Ref<IDirectory>::adopt(b.root->AddDirectory(fstest::str("CC").get()));
    Ref<IDirectory> bd = Ref<IDirectory>::adopt(b.root->AddDirectory(fstest::str("B").get()));
    Ref<IDirectory>::adopt(bd->AddDirectory(fstest::str("DDD").get()));
    Ref<IDirectory>::adopt(cc->AddDirectory(fstest::str("E").get()));
    ASSERT_TRUE(b.layOutLevel1());
    const Bytes l = readAll(Ref<IReadStream>::adopt(b.h->GetPathTable(true)->GetDataStream()).get());
    const Bytes m = readAll(Ref<IReadStream>::adopt(b.h->GetPathTable(false)->GetDataStream()).get());
    struct Row {
        std::string id;
        std::uint16_t parent;
    } want[] = {{std::string(1, '\0'), 1}, {"B", 1}, {"CC", 1}, {"DDD", 2}, {"E", 3}};
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(want); ++i) {
        const std::size_t n = l[at];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&l[at + 8]), n), want[i].id) << i;
        EXPECT_EQ(l[at + 6] | l[at + 7] << 8, want[i].parent) << i;
        EXPECT_EQ(m[at + 6] << 8 | m[at + 7], want[i].parent) << i;
        const std::uint32_t lba = b.h->GetRecordTable(std::int32_t(i))->GetLocation();
        EXPECT_EQ(le32(&l[at + 2]), lba) << i;
        EXPECT_EQ(be32(&m[at + 2]), lba) << i;
        if (n % 2) {
            EXPECT_EQ(l[at + 8 + n], 0) << "the pad byte of an odd identifier";
        }
        at += 8 + n + n % 2;
    }
    EXPECT_EQ(b.h->GetPathTable(true)->GetSize(), at);
    EXPECT_EQ(b.h->GetPathTable(false)->GetSize(), at);
    EXPECT_EQ(l[at], 0);
    // The extents lie in the same breadth-first order.
    for (std::int32_t i = 1; i < 5; ++i)
        EXPECT_GT(b.h->GetRecordTable(i)->GetLocation(), b.h->GetRecordTable(i - 1)->GetLocation());
}

TEST(IsoHierarchy, XATablesCarryTheirSystemUseField)
{
    Build b(0x21);
    Ref<IXADirectory> root;
    ASSERT_TRUE(b.root->QueryInterface(iid::XADirectory, root.out()));
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new fstest::BytesReadStream(Bytes(10, 1)));
    Ref<IXAFile>::adopt(root->AddXAFile(fstest::str("A.DAT").get(), s.get(), 0x102, 7));
    Ref<IXAFile>::adopt(root->AddXAFile(fstest::str("B.DAT").get(), s.get(), 0x100, 0));
    Ref<IDirectory>::adopt(root->AddDirectory(fstest::str("C").get()));
    ASSERT_TRUE(b.layOutLevel1());
    const Bytes sector = recordsOf(b.h->GetRecordTable(0));
    ASSERT_EQ(sector.size(), 2336u);
    EXPECT_EQ(sector[2], 0x89) << "records are data sectors that end the record and the file";
    const Bytes out(sector.begin() + 8, sector.begin() + 8 + 2048);
    const std::vector<Record> rs = walk(out);
    ASSERT_EQ(rs.size(), 5u);
    struct Want {
        std::uint8_t hi, lo, file;
    } want[] = {{0x8D, 0x55, 0}, {0x8D, 0x55, 0}, {0x15, 0x55, 7}, {0x0D, 0x55, 0}, {0x8D, 0x55, 0}};
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const std::uint8_t* r = out.data() + rs[i].at;
        const std::size_t n = r[32];
        const std::uint8_t* su = r + 33 + n + (n % 2 == 0 ? 1 : 0);
        EXPECT_EQ(r[0], 33 + n + (n % 2 == 0 ? 1 : 0) + 14) << i;
        EXPECT_EQ(su[4], want[i].hi) << i;
        EXPECT_EQ(su[5], want[i].lo) << i;
        EXPECT_EQ(su[6], 'X') << i;
        EXPECT_EQ(su[7], 'A') << i;
        EXPECT_EQ(su[8], want[i].file) << i;
    }
    EXPECT_EQ(readAll(Ref<IReadStream>::adopt(b.h->GetPathTable(true)->GetDataStream()).get()).size(), 2336u);
}

TEST(IsoHierarchy, NoRoomReportsNotEnoughSpace)
{
    Build b(0x01);
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(b.layOut(Ref<INameConverterFactory>::adopt(b.fs->CreateLevel1NameConverterFactory()).get(), false, 2));
    EXPECT_EQ(ORBX_GetLastError(), -107) << "the root and one path table fit, the other does not";

    Build d(0x01);
    ASSERT_TRUE(d.layOutLevel1());
    EXPECT_FALSE(d.h->PlaceVolumeDescriptor(d.h->GetRecordTable(0)->GetLocation()));
    EXPECT_TRUE(d.h->PlaceVolumeDescriptor(d.h->GetPathTableBlock(false) + 5));
}

TEST(IsoHierarchy, PlacedFilesReachTheRecordsOfEveryTree)
{
    Build b(0x09);
    b.file(b.root.get(), "A.TXT", 3000);
    b.file(b.root.get(), "B.TXT", 10);
    ASSERT_TRUE(b.layOutLevel1());
    Hierarchy* primary = b.h.get();
    b.v->AddHierarchy(std::move(b.h));
    Ref<INameConverterFactory> joliet = Ref<INameConverterFactory>::adopt(b.fs->CreateJolietNameConverterFactory());
    auto second = std::make_unique<CISOVolume::CISOJolietDirectoryHierachy>(
        fstest::manager(), b.fs.get(), b.v, 1, joliet.get(), const_cast<std::uint8_t*>(b.v->GetJolietDescriptor()), 0);
    second->AllocateRecordTables();
    ASSERT_TRUE(second->BuildTables());
    Hierarchy* secondary = second.get();
    b.v->AddHierarchy(std::move(second));
    ASSERT_TRUE(PlaceDirectoryFiles(b.v, static_cast<CISODirectory*>(NodeOf(b.root.get())), 0));

    std::vector<std::int32_t> placed;
    for (const Ref<CISONode>& child : static_cast<CISODirectory*>(NodeOf(b.root.get()))->GetChildren())
        placed.push_back(FileOf(child.get())->GetLocation());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1], placed[0] + 2) << "A takes two sectors";
    for (Hierarchy* h : {primary, secondary}) {
        const std::vector<Record> rs = walk(recordsOf(h->GetRecordTable(0)));
        ASSERT_EQ(rs.size(), 4u);
        EXPECT_EQ(rs[2].extent, std::uint32_t(placed[0])) << h->GetKind();
        EXPECT_EQ(rs[2].size, 3000u);
        EXPECT_EQ(rs[3].extent, std::uint32_t(placed[1])) << h->GetKind();
    }
}
