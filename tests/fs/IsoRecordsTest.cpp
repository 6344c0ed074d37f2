/*
 * Checks the helpers that size, fill, split and read back ISO 9660 directory records. The first
 * tests compare lengths and bytes with values worked out by hand. The reading tests go through
 * records(), which takes the root directory's record from the descriptor at block 16 and hands it,
 * with a stream over the same image, to ReadDirectoryRecords. That function reports success apart
 * from the records it finds, so a successful read may yield an empty list, and the tests check the
 * two separately.
 */
#include "FsTestSupport.h"

#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "orbx/INameConverter.h"
#include "orbx/INameConverterFactory.h"
#include "fs/ISORecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace orbx;
using fstest::str;

namespace {

// The expected values are written as sums so that each selected file system's share can be seen.
// For length 5, flags 0x01 give an entry of 39, and 0x19 adds 43 for the second tree. With 0x80,
// lengths 10 and 11 share the bound 52, and with no flags both bounds are 0.
TEST(IsoRecords, SizeBoundsAddUpEverySelectedFileSystem)
{
    struct Case {
        std::int32_t n;
        std::uint32_t flags;
        std::int64_t entry, directory;
    } cases[] = {
        {8, 0x01, 42, 42 + 70 + 16},
        {5, 0x01, 39, 39 + 70 + 14},
        {9, 0x01, 43, 43 + 70 + 16},
        {20, 0x19, 46 + 73, 46 + 73 + 140 + 16 + 48},
        {5, 0x19, 39 + 43, 39 + 43 + 140 + 14 + 18},
        {20, 0x21, 60, 60 + 98 + 16},
        {6, 0x21, 54, 54 + 98 + 14},
        {40, 0x02, 65, 65 + 68 + 40},
        {300, 0x04, 288, 288 + 68 + 40},
        {100, 0x08, 161, 161 + 70 + 136},
        {10, 0x80, 52, 52 + 80},
        {11, 0x80, 52, 52 + 80},
        {255, 0x80, 296, 296 + 80},
        {7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " / " << std::hex << c.flags);
        EXPECT_EQ(EntryRecordBytes(c.n, c.flags), c.entry);
        EXPECT_EQ(DirectoryRecordBytes(c.n, c.flags), c.directory);
    }
}

// The file system and the factory are released on return, and the caller's reference alone keeps
// the converter.
Ref<INameConverter> level1()
{
    Ref<CISOFilesystem> fs =
        Ref<CISOFilesystem>::adopt(static_cast<CISOFilesystem*>(ORBX_CreateIsoFilesystem(fstest::manager(), 0x19)));
    Ref<INameConverterFactory> f = Ref<INameConverterFactory>::adopt(fs->CreateLevel1NameConverterFactory());
    return Ref<INameConverter>::adopt(f->CreateNameConverter());
}

TEST(IsoRecords, RecordsAreFilledAtTheirEcmaOffsets)
{
    Ref<INameConverter> conv = level1();
    Ref<IString> name = str("readme.txt");
    // The converter turns the name into README.TXT;1, 12 bytes. With the 33 fixed bytes that makes
    // 45, and a pad byte brings the record to an even 46. The last argument adds system use bytes
    // after that, giving 60 with 14.
    EXPECT_EQ(GetRecordLength(conv.get(), 5, name.get(), true, 0), 46);
    EXPECT_EQ(GetRecordLength(conv.get(), 5, name.get(), true, 14), 60);
    // A one-byte identifier gives 33 + 1 = 34, already even, so no pad byte is added.
    EXPECT_EQ(GetRecordLength(conv.get(), 6, str("a").get(), false, 0), 34);

    const std::uint8_t date[7] = {126, 12, 27, 18, 30, 5, 4};
    std::uint8_t record[64];
    // The filler lets the checks below tell a byte that was zeroed from one that was never
    // written. The buffer is four bytes longer than the record, so an overrun would show.
    std::memset(record, 0xEE, sizeof record);
    ASSERT_TRUE(FillDirectoryRecord(record, conv.get(), 5, name.get(), true, date, 14));
    EXPECT_EQ(record[0], 60);
    EXPECT_EQ(0, std::memcmp(record + 18, date, 7));
    // The volume sequence number 1 is stored twice in 16 bits, low byte first and then high byte
    // first.
    const std::uint8_t sequence[4] = {1, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(record + 28, sequence, 4));
    EXPECT_EQ(record[32], 12);
    EXPECT_EQ(0, std::memcmp(record + 33, "README.TXT;1", 12));
    EXPECT_EQ(record[2], 0) << "extent left to the caller, zeroed";
    EXPECT_EQ(record[59], 0);
    EXPECT_EQ(record[60], 0xEE) << "nothing past the record";

    // The identifier length is enough to find the system use area: 33 + 12 = 45, rounded up to
    // offset 46.
    FillXASystemUse(record, 12, XAEntry::Form2File, 3);
    const std::uint8_t xa[14] = {0, 0, 0, 0, 0x15, 0x55, 'X', 'A', 3, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(record + 46, xa, 14));
    FillXASystemUse(record, 12, XAEntry::Directory, 3);
    EXPECT_EQ(record[46 + 4], 0x8D);
    // The same 3 is passed as for the file, but a directory gets 0 in that byte.
    EXPECT_EQ(record[46 + 8], 0);

    std::uint8_t dot[48];
    // Identifier byte 1 marks the parent's record. The length is 34 + 14 = 48, and flag 2 at
    // offset 25 marks a directory.
    FillDotRecord(dot, 1, date, 14);
    EXPECT_EQ(dot[0], 48);
    EXPECT_EQ(dot[25], 2);
    EXPECT_EQ(dot[32], 1);
    EXPECT_EQ(dot[33], 1);
    EXPECT_TRUE(IsParentRecord(dot));
    EXPECT_FALSE(IsSelfRecord(dot));
}

// Each separator belongs to the part it opens, so the three parts joined give the identifier
// again. The last dot starts the extension, so A.B.C;2 has the base A.B. A semicolon counts only
// after that dot: X;1.Y keeps ;1 in its base and has no version.
TEST(IsoRecords, IdentifierPartsSplitAtDotAndSemicolon)
{
    struct Case {
        const char* id;
        const char *base, *extension, *version;
    } cases[] = {
        {"NAME.EXT;1", "NAME", ".EXT", ";1"}, {"NAME;1", "NAME", "", ";1"}, {"NAME", "NAME", "", ""},
        {"A.B.C;2", "A.B", ".C", ";2"},       {"DIR.", "DIR", ".", ""},   {"X;1.Y", "X;1", ".Y", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto* id = reinterpret_cast<const std::uint8_t*>(c.id);
        const auto length = std::uint32_t(std::strlen(c.id));
        std::uint8_t out[16] = {};
        EXPECT_EQ(GetIdentifierBase(id, length, out), std::int32_t(std::strlen(c.base)));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), std::strlen(c.base)), c.base);
        // With no output buffer the function only returns the length.
        EXPECT_EQ(GetIdentifierExtension(id, length, nullptr), std::int32_t(std::strlen(c.extension)));
        // The version is read as a zero-terminated string below, so what is left of the base has
        // to be cleared first.
        std::memset(out, 0, sizeof out);
        EXPECT_EQ(GetIdentifierVersion(id, length, out), std::int32_t(std::strlen(c.version)));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), c.version);
    }
    // A path table record is 8 bytes plus the identifier, rounded up to even: 1 gives 9 and so 10,
    // 8 gives 16, and 5 gives 13 and so 14.
    EXPECT_EQ(PathTableRecordLength(1), 10u);
    EXPECT_EQ(PathTableRecordLength(8), 16u);
    EXPECT_EQ(PathTableRecordLength(5), 14u);
    std::uint8_t wide[6];
    WidenToUCS2BE("AB ", wide, 3);
    const std::uint8_t expected[6] = {0, 'A', 0, 'B', 0, ' '};
    EXPECT_EQ(0, std::memcmp(wide, expected, 6));
    EXPECT_TRUE(IsISODChar('_'));
    EXPECT_FALSE(IsISODChar('a'));
}

// The root directory record of a primary descriptor at block 16.
IsoRecord rootRecord(const std::vector<std::uint8_t>& image)
{
    // The record starts at byte 16 * 2048 + 156 = 32924 and its 34 bytes are copied, so the image
    // must reach at least byte 32958.
    const std::uint8_t* root = image.data() + 16 * 2048 + 156;
    return IsoRecord(root, root + 34);
}

std::vector<IsoRecord> records(const std::vector<std::uint8_t>& image, bool* ok)
{
    std::vector<IsoRecord> out;
    Ref<IReadStream> stream = fstest::memoryStream(image);
    *ok = ReadDirectoryRecords(fstest::manager(), stream.get(), 0, rootRecord(image), out);
    return out;
}

// The self and parent records hold a single byte 0 or 1 as their identifier, which is not
// printable, so they are written as one and two dots.
std::string rowOf(const IsoRecord& r)
{
    std::string id;
    if (IsSelfRecord(r.data()))
        id = ".";
    else if (IsParentRecord(r.data()))
        id = "..";
    else
        id.assign(reinterpret_cast<const char*>(r.data() + 33), r[32]);
    const std::uint32_t extent = r[2] | r[3] << 8 | r[4] << 16 | std::uint32_t(r[5]) << 24;
    const std::uint32_t size = r[10] | r[11] << 8 | r[12] << 16 | std::uint32_t(r[13]) << 24;
    return id + " " + std::to_string(extent) + " " + std::to_string(size);
}

TEST(IsoRecords, RootOfAGenisoimageVolumeListsEveryEntry)
{
    if (std::string(ORBX_FS_TEST_ISO).empty())
        GTEST_SKIP() << "genisoimage was not found at build time";
    const std::vector<std::uint8_t> image = fstest::readFile(ORBX_FS_TEST_ISO);
    ASSERT_FALSE(image.empty());
    bool ok = false;
    const std::vector<IsoRecord> root = records(image, &ok);
    ASSERT_TRUE(ok);
    std::vector<std::string> rows;
    for (const IsoRecord& r : root)
        rows.push_back(rowOf(r));
    ASSERT_EQ(rows.size(), 4u);
    // Only the names are compared, with the space after them so that a longer name can't match.
    // Extents and sizes depend on how the image was built.
    EXPECT_EQ(rows[0].substr(0, 2), ". ");
    EXPECT_EQ(rows[1].substr(0, 3), ".. ");
    EXPECT_EQ(rows[2].substr(0, 5), "DOCS ");
    EXPECT_EQ(rows[3].substr(0, 13), "README.TXT;1 ");
    // isoinfo judges the rows on the Linux side.
    if (const char* out = std::getenv("ORBX_FS_RECORDS_OUT")) {
        std::ofstream file(out, std::ios::binary);
        for (const std::string& row : rows)
            file << row << "\n";
    }
}

TEST(IsoRecords, DamagedDirectoriesGiveWhatCanBeTrusted)
{
    const std::string dir = std::string(ORBX_TESTDATA_DIR) + "/libcdio/";
    for (const char* file : {"bad-dir.iso", "malformed2.iso"}) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> image = fstest::readFile(dir + file);
        ASSERT_FALSE(image.empty()) << "test data missing";
        bool ok = false;
        // Here the records are unusable but the read itself works, so the list is empty and ok is
        // still true.
        EXPECT_TRUE(records(image, &ok).empty());
        EXPECT_TRUE(ok);
    }

    // A directory of three records at block 20, the second one's identifier running past
    // its own end.
    std::vector<std::uint8_t> image(22 * 2048);
    // Writes just the fields the reader needs to step and to check. A length of 34 leaves room for
    // an identifier of one byte.
    auto record = [&](std::size_t at, std::uint8_t length, std::uint8_t idLength, char id) {
        std::uint8_t* r = image.data() + at;
        r[0] = length;
        r[25] = 0;
        r[32] = idLength;
        r[33] = std::uint8_t(id);
    };
    std::uint8_t* root = image.data() + 16 * 2048 + 156;
    root[0] = 34;
    root[2] = 20;
    root[10] = 0x00;
    root[11] = 0x08;  // 2048 bytes
    root[25] = 2;
    record(20 * 2048, 34, 1, 'A');
    // An identifier of 9 needs 33 + 9 = 42 bytes, but the record has 34. It is left out, and its
    // length still leads on to the record at offset 68.
    record(20 * 2048 + 34, 34, 9, 'B');
    record(20 * 2048 + 68, 34, 1, 'C');
    bool ok = false;
    std::vector<IsoRecord> found = records(image, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0][33], 'A');
    EXPECT_EQ(found[1][33], 'C');

    // An extent past the stream's end is a failed read, not an empty directory.
    root[2] = 21;
    // 21 * 2048 + 4096 = 47104 lies past the image's end at 45056.
    root[11] = 0x10;  // 4096 bytes from block 21 of 22
    records(image, &ok);
    EXPECT_FALSE(ok);
    // The extent stays at block 21, which is inside the image again at this size. The next two
    // failures therefore come from the flags and the interleave byte alone.
    root[11] = 0x08;
    root[25] = 0;  // no directory
    records(image, &ok);
    EXPECT_FALSE(ok);
    root[25] = 2;
    root[27] = 1;  // interleaved
    records(image, &ok);
    EXPECT_FALSE(ok);
}

} // namespace
