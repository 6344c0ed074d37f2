// The reader over small volumes laid out by hand: the partition kinds that the maps leave
// behind, files read over each kind (the metadata and the virtual partition among them),
// sparing tables, VAT lengths, identification without a primary descriptor and of rare OS
// classes, identifier sizes through the iterator, and ICB extents that claim a gigabyte.
#include "../FsTestStreams.h"
#include "../LargestAllocation.h"
#include "HandMadeVolume.h"
#include "fs/CFilesystemCorrupt.h"
#include "fs/CFilesystemNotFound.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/UdfVolumeReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace fs::udf;
using namespace udftest;

namespace {

// Pairs a memory source over the volume's image with the reader that opens it. Construction and
// open() are separate steps so that a test can mark blocks as failing in between. The source is
// declared before the reader because members are destroyed in reverse order and the reader keeps
// its address.
struct Opened {
    explicit Opened(HandMadeVolume& volume) : source(volume.image(), kBlock) {}
    void open() { reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), nullptr); }
    fstest::MemoryBlockSource source;
    UdfVolumeReader reader;
};

// The bytes of the entry the iterator stands on, through the layout's translation.
Bytes readCurrent(UdfVolumeReader& reader, CNodeIterator& it)
{
    Bytes out;
    CEnumExtents* e = it.EnumAllocationDescriptors();
    if (!e)
        return out;
    std::unique_ptr<CEnumExtentsVector> medium(reader.GetLayout()->ResolveExtents(*e));
    e->Release();
    if (!medium)
        return out;
    Bytes block(kBlock);
    for (; medium->HasCurrent(); medium->MoveNext())
        for (std::uint64_t b = 0; b < medium->BlockCount(); ++b) {
            // Reads run from each block's first byte and an extent's byte offset is not applied,
            // so this helper suits data that starts on a block boundary.
            reader.source->ReadBlocks(medium->LocationOf() + b, block.data(), 1);
            out.insert(out.end(), block.begin(), block.end());
        }
    // The last block is read whole and cut here: 5,000 bytes come in as three blocks, 6,144 bytes,
    // and shrink to 5,000. The minimum keeps a list of extents that is too short from being padded
    // with zeros up to the claimed length.
    out.resize(std::min<std::size_t>(out.size(), std::size_t(it.GetInformationLength())));
    return out;
}

Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Entry file(const char* name, const Bytes& data, std::uint32_t icbLength = kBlock)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.icbLength = icbLength;
    return e;
}

// In these four helpers n is the partition number that the map names, which has to match a
// partition descriptor for the map to count. The last value is the number of sparing tables and
// varies only for the sparable kind.
Map type1(std::uint16_t n = 0) { return Map{Map::Type1, n, 1}; }
Map sparable(std::uint16_t n = 0, std::uint8_t tables = 1) { return Map{Map::Sparable, n, tables}; }
Map virtualMap(std::uint16_t n = 0) { return Map{Map::Virtual, n, 1}; }
Map metadata(std::uint16_t n = 0) { return Map{Map::Metadata, n, 1}; }

TEST(UdfHandMadeVolume, TheKindThatTheMapsLeaveAndFilesReadOverEachKind)
{
    const Bytes data = [] {
        Bytes b(5000);
        for (std::size_t k = 0; k < b.size(); ++k)
            b[k] = std::uint8_t(k * 3 + 1);
        return b;
    }();
    struct Case {
        const char* what;
        std::uint16_t revision;
        std::vector<Map> maps;
        // The index into maps of the map through which the files are addressed. It parts from the
        // main partition, which stays 0 in every case, once a virtual or metadata map lies on top.
        std::size_t contentMap;
        std::vector<std::uint16_t> descriptors;
        // The order of the maps counts: sparable before type 1 is named sparable, type 1 before
        // sparable is unknown, and a virtual or metadata map added after that second pair leaves
        // it unknown.
        const wchar_t* description;
    } cases[] = {
        {"type 1", 0x0201, {type1()}, 0, {0}, L"UDF 2.01 PHYSICAL PARTITION"},
        {"two type 1: the first is the main one", 0x0201, {type1(0), type1(1)}, 0, {0, 1},
         L"UDF 2.01 PHYSICAL PARTITION"},
        {"sparable", 0x0201, {sparable()}, 0, {0}, L"UDF 2.01 SPARABLE PARTITION"},
        {"type 1, then sparable", 0x0201, {type1(), sparable()}, 0, {0}, L"UDF 2.01 UNKNOWN PARTITION"},
        {"sparable, then type 1", 0x0201, {sparable(), type1()}, 0, {0}, L"UDF 2.01 SPARABLE PARTITION"},
        {"virtual", 0x0150, {type1(), virtualMap()}, 1, {0}, L"UDF 1.50 VIRTUAL PARTITION"},
        {"virtual without its partition descriptor: ignored", 0x0150, {type1(), virtualMap(7)}, 0, {0},
         L"UDF 1.50 PHYSICAL PARTITION"},
        {"sparable and virtual", 0x0150, {sparable(), virtualMap()}, 1, {0}, L"UDF 1.50 VIRTUAL+SPARABLE PARTITION"},
        {"type 1, sparable, virtual", 0x0150, {type1(), sparable(), virtualMap()}, 2, {0},
         L"UDF 1.50 UNKNOWN PARTITION"},
        {"metadata", 0x0250, {type1(), metadata()}, 1, {0}, L"UDF 2.50 METADATA PARTITION"},
        {"metadata, 2.60", 0x0260, {type1(), metadata()}, 1, {0}, L"UDF 2.60 METADATA PARTITION"},
        {"sparable and metadata", 0x0250, {sparable(), metadata()}, 1, {0}, L"UDF 2.50 METADATA+SPARABLE PARTITION"},
        {"type 1, sparable, metadata", 0x0250, {type1(), sparable(), metadata()}, 2, {0},
         L"UDF 2.50 UNKNOWN PARTITION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spec spec;
        spec.revision = c.revision;
        spec.maps = c.maps;
        spec.contentMap = c.contentMap;
        spec.partitionDescriptors = c.descriptors;
        Entry dir;
        dir.name = "DIR";
        dir.directory = true;
        dir.children = {file("b.bin", data)};
        spec.root = {file("a.txt", text("hello!")), dir};
        HandMadeVolume volume(spec);
        Opened v(volume);
        v.open();
        EXPECT_EQ(v.reader.description, c.description);
        EXPECT_EQ(v.reader.GetMainPartitionIndex(), 0);
        EXPECT_EQ(v.reader.GetLogicalVolumeIdentifier(), L"HANDMADE");
        CNodeIterator* root = v.reader.GetRoot();
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->HasCurrent());
        EXPECT_EQ(root->GetName(), L"a.txt");
        EXPECT_EQ(readCurrent(v.reader, *root), text("hello!"));
        std::unique_ptr<CNodeIterator> b(v.reader.FindPath(L"DIR/b.bin"));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetInformationLength(), 5000u);
        EXPECT_EQ(readCurrent(v.reader, *b), data);
    }
    // Only a metadata map: no main partition.
    Spec alone;
    alone.revision = 0x0250;
    alone.maps = {metadata()};
    HandMadeVolume volume(alone);
    Opened v(volume);
    EXPECT_THROW(v.open(), fs::CFilesystemCorrupt);
    EXPECT_EQ(v.reader.description, L"UNKNOWN FILESYSTEM");
}

TEST(UdfHandMadeVolume, OnlyTheFirstSparingTableIsRead)
{
    struct Case {
        const char* what;
        std::uint8_t tables;
        bool breakFirst;
        bool opens;
    } cases[] = {
        {"5 tables, the first good", 5, false, true},
        {"5 tables, the first broken, the second good", 5, true, false},
        {"1 table", 1, false, true},
        {"0 tables", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spec spec;
        spec.maps = {sparable(0, c.tables)};
        spec.root = {file("a.txt", text("x"))};
        HandMadeVolume volume(spec);
        // One bit is flipped past the tag with no refresh() afterwards, so the table no longer
        // agrees with the checksum stored in its tag.
        if (c.breakFirst)
            volume.block(kSparingTables)[40] ^= 1;
        Opened v(volume);
        // The further copies cannot be read: only the first is asked for.
        for (std::uint64_t k = 1; k < 4; ++k)
            v.source.failing.insert(kSparingTables + k);
        if (c.opens) {
            v.open();
            EXPECT_EQ(v.reader.description, L"UDF 2.01 SPARABLE PARTITION");
        } else {
            EXPECT_THROW(v.open(), fs::CFilesystemCorrupt);
        }
    }
}

TEST(UdfHandMadeVolume, AVirtualAllocationTableOf150FormAndItsLength)
{
    Spec spec;
    spec.revision = 0x0150;
    spec.maps = {type1(), virtualMap()};
    spec.contentMap = 1;
    spec.root = {file("a.txt", text("vat"))};
    HandMadeVolume good(spec);
    Opened v(good);
    v.open();
    ASSERT_EQ(v.reader.description, L"UDF 1.50 VIRTUAL PARTITION");
    // Content blocks: the file set, the root's entry and data, a.txt's entry.
    const std::uint64_t n = 4;
    Bytes vat;
    std::uint64_t size = 0;
    // TryReadVat hands back the table with a 152-byte header in front, in place of the trailer
    // that the 1.50 form has behind its entries: 4 * 4 + 36 = 52 bytes on the medium become 152 +
    // 16 = 168.
    ASSERT_TRUE(v.reader.TryReadVat(good.vatBlock(), vat, size));
    EXPECT_EQ(vat.size(), 152 + 4 * n);
    EXPECT_EQ(size, 152 + 4 * n) << "the converted table's size, not the entry's length";
    for (std::size_t at : {144, 146, 148})
        EXPECT_EQ(vat[at] | vat[at + 1] << 8, 0x0150);
    EXPECT_EQ(vat[152] | vat[153] << 8, int(kContentStart)) << "virtual block 0: the file set";

    // The same entry claiming 35 bytes, less than a trailer: no VAT.
    std::uint8_t* entry = v.source.block(good.vatBlock());
    // Byte 56 is the low byte of the information length. Both values used here, 35 and 52, fit in
    // it, so the bytes above it can stay as they are. The tag is refreshed so that the length is
    // the only thing wrong.
    entry[56] = 35;
    HandMadeVolume::refresh(entry);
    EXPECT_FALSE(v.reader.TryReadVat(good.vatBlock(), vat, size));
    // Restoring the length makes the table readable again, which shows that the refusal came from
    // the length and that TryReadVat reads the entry anew instead of keeping what the open found.
    entry[56] = std::uint8_t(36 + 4 * n);
    HandMadeVolume::refresh(entry);
    EXPECT_TRUE(v.reader.TryReadVat(good.vatBlock(), vat, size));

    // Nowhere else in the session is there a VAT: the open fails.
    spec.vatLength = 35;
    HandMadeVolume shorter(spec);
    Opened w(shorter);
    EXPECT_THROW(w.open(), fs::CFilesystemCorrupt);
}

TEST(UdfHandMadeVolume, IdentificationWithoutAPrimaryDescriptorAndOsClasses)
{
    struct Case {
        // Without a primary descriptor the class reads Undefined, which is distinct from Unknown,
        // the text for a recorded number that has no name, such as 10 or 255.
        bool primary;
        std::uint8_t osClass;
        const wchar_t* text;
    } cases[] = {
        {true, 4, L"UNIX"}, {true, 9, L"Windows CE"}, {true, 10, L"Unknown"}, {true, 255, L"Unknown"},
        {false, 0, L"Undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.osClass) << (c.primary ? "" : " without a primary descriptor"));
        Spec spec;
        spec.primary = c.primary;
        spec.osClass = c.osClass;
        spec.root = {file("a.txt", text("x"))};
        HandMadeVolume volume(spec);
        Opened v(volume);
        v.open();
        EXPECT_EQ(v.reader.osClass, c.text);
        EXPECT_EQ(v.reader.GetImplementationIdentifier(), L"*HandMade");
        EXPECT_EQ(v.reader.description, L"UDF 2.01 PHYSICAL PARTITION");
        if (c.primary) {
            EXPECT_EQ(v.reader.applicationIdentifier, L"*HandMade Application");
            EXPECT_TRUE(v.reader.hasRecordingTime);
            EXPECT_NE(v.reader.GetPvdImplementationUse(), nullptr);
        } else {
            EXPECT_EQ(v.reader.applicationIdentifier, L"");
            EXPECT_FALSE(v.reader.hasRecordingTime);
            EXPECT_EQ(v.reader.GetPvdImplementationUse(), nullptr);
        }
    }
}

TEST(UdfHandMadeVolume, IdentifierSizesThroughTheIterator)
{
    Spec spec;
    spec.root = {file("ABCDEFGH", text("9")), file("ABCDEFGHI", text("10")), file("ABCDEFGHIJ", text("11")),
                 file("Z", text("last"))};
    HandMadeVolume volume(spec);
    // L_FI 9, 10 and 11 take 48, 48 and 52 bytes: the FIDs stand at 40, 88, 136 and 188 of
    // the root's data (content block 2), after the 40-byte parent FID.
    const std::uint8_t* data = volume.block(volume.contentBlock(2));
    // A FID takes 38 bytes plus L_FI, rounded up to a multiple of 4, and L_FI is one more than the
    // name's length because of the leading compression byte. So 8 letters give 38 + 9 = 47, padded
    // to 48, and 10 letters give 49, padded to 52.
    const std::pair<std::size_t, int> fids[] = {{40, 9}, {88, 10}, {136, 11}, {188, 2}};
    for (const auto& [at, lfi] : fids) {
        EXPECT_EQ(data[at] | data[at + 1] << 8, 257) << at;
        EXPECT_EQ(data[at + 19], lfi) << at;
    }
    Opened v(volume);
    v.open();
    std::vector<std::wstring> names;
    std::vector<Bytes> contents;
    for (CNodeIterator* it = v.reader.GetRoot(); it->HasCurrent(); it->MoveNext()) {
        names.push_back(it->GetName());
        contents.push_back(readCurrent(v.reader, *it));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"ABCDEFGH", L"ABCDEFGHI", L"ABCDEFGHIJ", L"Z"}));
    EXPECT_EQ(contents, (std::vector<Bytes>{text("9"), text("10"), text("11"), text("last")}));
}

// The logical volume descriptors of both sequences patched alike, their tags made valid again.
void patchLogicalVolumes(HandMadeVolume& volume, const std::function<void(std::uint8_t*)>& patch)
{
    int patched = 0;
    for (std::uint64_t sequence : {kMainSequence, kReserveSequence})
        for (std::uint64_t b = sequence; b < sequence + 8; ++b)
            if (fs::udf::GetTagIdentifier(volume.block(b), 16) == 6) {
                patch(volume.block(b));
                // Refreshed after the patch because the tag's checksum covers the patched bytes;
                // otherwise the descriptor could be turned down for its checksum and the patched
                // value would never be tested.
                HandMadeVolume::refresh(volume.block(b));
                ++patched;
            }
    // One descriptor is expected in each sequence; another count means that the scan of eight
    // blocks missed its target. ASSERT_EQ returns from this helper only, so the calling test goes
    // on after a failure here.
    ASSERT_EQ(patched, 2);
}

TEST(UdfHandMadeVolume, ALogicalBlockSizeOtherThanTheMediumsIsNoVolume)
{
    // Every partition kind reads its blocks as the medium's: a volume of 2,048-byte blocks
    // whose descriptor claims another size is none that this medium holds.
    const std::vector<std::pair<const char*, Spec>> kinds = [] {
        std::vector<std::pair<const char*, Spec>> out;
        // One Spec is changed step by step, and each push_back copies it as it stands. The
        // metadata case relies on contentMap still being 1 from the virtual case, so the order of
        // these steps matters.
        Spec s;
        s.root = {file("a.txt", text("hello!"))};
        out.push_back({"type 1", s});
        s.maps = {sparable()};
        out.push_back({"sparable", s});
        s.revision = 0x0150;
        s.maps = {type1(), virtualMap()};
        s.contentMap = 1;
        out.push_back({"virtual", s});
        s.revision = 0x0250;
        s.maps = {type1(), metadata()};
        out.push_back({"metadata", s});
        return out;
    }();
    for (const auto& [kind, spec] : kinds) {
        {
            SCOPED_TRACE(kind);
            // The unpatched volume has to open, which leaves the block size as the sole cause of
            // the failures below. The inner braces end this trace before the loop sets its own.
            HandMadeVolume sound(spec);
            Opened v(sound);
            ASSERT_NO_THROW(v.open());
        }
        for (std::uint32_t size : {512u, 1024u, 0x22Fu, 0x230u, 0x260u, 4096u, 0x3FFFFFFFu, 0xFFFFFFFFu}) {
            SCOPED_TRACE(std::string(kind) + ", block size " + std::to_string(size));
            HandMadeVolume volume(spec);
            patchLogicalVolumes(volume, [size](std::uint8_t* d) { detail::put32(d + 212, size); });
            Opened v(volume);
            // Started once the image and the source exist, so that their own buffers stay out of
            // the measurement. A buffer sized from the claimed block size, such as 0xFFFFFFFF
            // bytes, would exceed the image at once.
            fstest::AllocationWatch watch;
            EXPECT_THROW(v.open(), fs::CFilesystemNotFound);
            EXPECT_LT(watch.largest(), volume.image().size());
            EXPECT_EQ(v.reader.description, L"UNKNOWN FILESYSTEM");
            EXPECT_EQ(v.reader.GetLayout(), nullptr);
        }
    }
}

TEST(UdfHandMadeVolume, LengthsPastTheMediumAllocateNothingOfTheirSize)
{
    // Each length claims a gigabyte (or half of one) of a volume of 400 blocks.
    struct Case {
        const char* what;
        std::function<void(HandMadeVolume&)> patch;
        bool opens;
    } cases[] = {
        {"the root directory's entry and extent of 0x3FFFFFFF bytes",
         [](HandMadeVolume& volume) {
             // ECMA-167 4/14.9: information length at 56, the long_ad at 176.
             std::uint8_t* e = volume.block(volume.contentBlock(1));
             detail::put64(e + 56, 0x3FFFFFFF);
             // The low 30 bits of this field hold the length and the top two the extent type, so
             // 0x3FFFFFFF is the largest length of type 0. The information length is set to the
             // same value so that the entry does not contradict itself.
             detail::put32(e + 176, 0x3FFFFFFF);
             HandMadeVolume::refresh(e);
         },
         false},
        {"a space bitmap of 0x3FFFFFFF bytes in a partition of 2^32 - 1 blocks",
         [](HandMadeVolume& volume) {
             // ECMA-167 3/10.5: the partition length at 192; partition tags are not checked.
             for (std::uint64_t b = 0; b < kPartitionStart; ++b)
                 if (fs::udf::GetTagIdentifier(volume.block(b), 16) == 5)
                     detail::put32(volume.block(b) + 192, 0xFFFFFFFFu);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spec spec;
        // The bitmap's extent claims 1,073,741,823 bytes while the image has 400 * 2,048 =
        // 819,200. In the second case 2^32 - 1 partition blocks would need 536,870,912 bytes of
        // bits, so a bound taken from the partition length would still allow far too much; the
        // medium's size has to limit the allocation.
        spec.bitmapLength = 0x3FFFFFFF;
        spec.bitmapPosition = 100;
        spec.root = {file("a.txt", text("hello!"))};
        HandMadeVolume volume(spec);
        // ECMA-167 4/14.12 Space Bitmap Descriptor: one bit per partition block.
        std::uint8_t* bitmap = volume.block(kPartitionStart + 100);
        detail::put32(bitmap + 16, std::uint32_t(kPartitionLength));
        detail::put32(bitmap + 20, std::uint32_t(kPartitionLength / 8));
        // The tag is finished after the counts are in place, since it has to cover them, and its
        // 100 repeats bitmapPosition.
        finishTag(bitmap, 264, 100, 24);
        c.patch(volume);
        Opened v(volume);
        fstest::AllocationWatch watch;
        if (!c.opens) {
            EXPECT_THROW(v.open(), fs::CFilesystemCorrupt);
        } else {
            v.open();
            EXPECT_THROW(delete EnumerateFreeSpace(*v.reader.GetSpaceBitmapRef(0)), fs::CFilesystemCorrupt);
        }
        EXPECT_LT(watch.largest(), volume.image().size());
    }
}

TEST(UdfHandMadeVolume, IcbExtentsOfAGigabyteReadOneBlock)
{
    // The root's ICB in the file set descriptor, a directory's and a file's in their FIDs,
    // each claiming 0x3FFFFFFF bytes on a volume of 400 blocks.
    Spec spec;
    spec.rootIcbLength = 0x3FFFFFFF;
    Entry dir;
    dir.name = "DIR";
    dir.directory = true;
    dir.icbLength = 0x3FFFFFFF;
    dir.children = {file("b.bin", text("inside"), 0x3FFFFFFF)};
    spec.root = {dir};
    HandMadeVolume volume(spec);
    Opened v(volume);
    v.open();
    // The lookup has to pass all three oversized ICBs: the root's, DIR's and the file's. The 6
    // bytes expected below are the length in the file's own entry and have nothing to do with the
    // length of its ICB.
    std::unique_ptr<CNodeIterator> b(v.reader.FindPath(L"DIR\\b.bin"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetInformationLength(), 6u);
    EXPECT_EQ(readCurrent(v.reader, *b), text("inside"));
}

} // namespace

namespace {

TEST(UdfHandMadeVolume, RevisionsImplementationValuesAndRepeatedDescriptors)
{
    struct Case {
        const char* what;
        // The description spells out the hex digits of the revision: 0x0102 becomes 1.02, and
        // 0x0300 becomes 3.00 although it is not a listed revision.
        std::uint16_t revision;
        const char* implementation;
        bool duplicates;
        const wchar_t* description;
        // Expected to be 0 unless the identifier is the library's own, though 2 and 20 are set for
        // every volume of this test: another writer may give the same bytes another meaning.
        std::uint16_t value1, value2;
    } cases[] = {
        {"1.02", 0x0102, "*HandMade", false, L"UDF 1.02 PHYSICAL PARTITION", 0, 0},
        {"an unlisted revision", 0x0300, "*HandMade", false, L"UDF 3.00 PHYSICAL PARTITION", 0, 0},
        {"the library's own", 0x0201, "*VORTANIX", false, L"UDF 2.01 PHYSICAL PARTITION", 2, 20},
        {"another writer's values", 0x0201, "*HandMade", false, L"UDF 2.01 PHYSICAL PARTITION", 0, 0},
        {"second descriptors of each kind", 0x0201, "*HandMade", true, L"UDF 2.01 PHYSICAL PARTITION", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spec spec;
        spec.revision = c.revision;
        spec.implementation = c.implementation;
        spec.implementationValues[0] = 2;
        spec.implementationValues[1] = 20;
        spec.duplicates = c.duplicates;
        spec.root = {file("a.txt", text("first"))};
        HandMadeVolume volume(spec);
        Opened v(volume);
        v.open();
        EXPECT_EQ(v.reader.description, c.description);
        EXPECT_EQ(v.reader.implementationValue1, c.value1);
        EXPECT_EQ(v.reader.implementationValue2, c.value2);
        // The first of each kind counts: OS class 4, the first application, the partition
        // starting at 272 (the second starts at 0, where a.txt's bytes are not).
        EXPECT_EQ(v.reader.osClass, L"UNIX");
        EXPECT_EQ(v.reader.applicationIdentifier, L"*HandMade Application");
        EXPECT_EQ(v.reader.GetLayout()->GetPartitionStart(0), kPartitionStart);
        ASSERT_TRUE(v.reader.GetRoot()->HasCurrent());
        EXPECT_EQ(readCurrent(v.reader, *v.reader.GetRoot()), text("first"));
    }
}

TEST(UdfHandMadeVolume, PartitionHeaderCopiesOfASpaceBitmap)
{
    struct Case {
        const char* what;
        std::uint16_t revision;
        // The length carries the extent type in its top two bits, so 0xC0000000 | 4096 is type 3
        // with 4,096 bytes. A length of 0 means that there is no bitmap, while position 0 is a
        // valid block.
        std::uint32_t length, position;
        bool copied;
    } cases[] = {
        {"+NSR02 never", 0x0150, 4096, 5, false},
        {"+NSR03 without a bitmap", 0x0201, 0, 5, false},
        {"+NSR03 with a bitmap at partition block 0", 0x0201, 4096, 0, true},
        {"+NSR03 with a bitmap at partition block 7", 0x0201, 0xC0000000u | 4096, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spec spec;
        spec.revision = c.revision;
        spec.bitmapLength = c.length;
        spec.bitmapPosition = c.position;
        spec.root = {file("a.txt", text("x"))};
        HandMadeVolume volume(spec);
        Opened v(volume);
        v.open();
        SpaceBitmapRef* ref = v.reader.GetSpaceBitmapRef(0);
        EXPECT_EQ(ref != nullptr, c.copied);
        if (ref && c.copied) {
            EXPECT_EQ(ref->partition, 0);
            EXPECT_EQ(ref->location, c.position);
            EXPECT_EQ(ref->length, 4096u) << "the extent length without its type bits";
            EXPECT_EQ(ref->kind, 1u);
        }
    }
}

TEST(UdfHandMadeVolume, TheVatSearchPassesAnUnreadableLastBlock)
{
    Spec spec;
    spec.revision = 0x0150;
    spec.maps = {type1(), virtualMap()};
    spec.contentMap = 1;
    spec.root = {file("a.txt", text("found"))};
    HandMadeVolume volume(spec);
    // Two copies among the main partition's last 256 blocks: the lower is the true one, the
    // higher sends virtual block 0 (the file set) to an empty block.
    std::memcpy(volume.block(300), volume.block(volume.vatBlock()), kBlock);
    std::memcpy(volume.block(350), volume.block(volume.vatBlock()), kBlock);
    // The table is embedded in the entry from byte 176, so this is the low byte of the address for
    // virtual block 0. A search that took the higher copy would look for the file set in partition
    // block 90 and not find a.txt.
    volume.block(350)[176] = 90;
    // Refreshed so that the copy at 350 is as valid as the one at 300, which leaves the order of
    // the search to decide between them.
    HandMadeVolume::refresh(volume.block(350));
    Opened v(volume);
    v.source.failing.insert(volume.vatBlock());
    v.open();
    EXPECT_EQ(v.reader.description, L"UDF 1.50 VIRTUAL PARTITION");
    ASSERT_TRUE(v.reader.GetRoot()->HasCurrent());
    EXPECT_EQ(readCurrent(v.reader, *v.reader.GetRoot()), text("found"));
}

TEST(UdfHandMadeVolume, IdentifiersTheIteratorPassesOver)
{
    Spec spec;
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        spec.root.push_back(file(name, text(name)));
    HandMadeVolume volume(spec);
    // One-character names: 40-byte FIDs at 40, 80, ... of the root's data.
    std::uint8_t* data = volume.block(volume.contentBlock(2));
    // Byte 39 is the name's one character, after 38 fixed bytes and the compression byte. Checking
    // it makes sure that index k is the identifier of 'a' + k; it also means that fid(3) cannot be
    // called again once its letter is changed.
    auto fid = [&](int k) {
        std::uint8_t* f = data + 40 + 40 * k;
        EXPECT_EQ(f[39], 'a' + k);
        return f;
    };
    fid(0)[18] |= 0x01;  // hidden: listed
    fid(1)[18] |= 0x04;  // deleted
    fid(2)[18] |= 0x10;  // metadata
    // The tag identifier of a FID is 257, or 0x0101, so a 2 in the low byte turns it into 258.
    fid(4)[0] = 2;       // another descriptor
    // These get valid checksums again, so each is judged by its flag or its tag identifier and not
    // as damaged.
    for (int k : {0, 1, 2, 4})
        HandMadeVolume::refresh(fid(k));
    fid(3)[39] = 'D';    // its CRC no longer holds
    fid(6)[36] = 0xFF;   // L_IU: passes the block
    // 0x07FF is 2,047: from its start at 280 the identifier would run to 280 + 38 + 2,047 + 2 =
    // 2,367, past the block's 2,048 bytes.
    fid(6)[37] = 0x07;
    HandMadeVolume::refresh(fid(6));
    Opened v(volume);
    v.open();
    std::vector<std::wstring> names;
    for (CNodeIterator* it = v.reader.GetRoot(); it->HasCurrent(); it->MoveNext())
        names.push_back(it->GetName());
    // The walk steps over b, c, d and e and still reaches f, because their lengths are intact and
    // lead to the next identifier. At g the length itself is unusable, so the walk ends there.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"f"}));

    // f's entry made longer than its block by its L_AD: corrupt when the iterator reads it.
    std::uint8_t* entry = volume.block(volume.contentBlock(3 + 5));
    ASSERT_EQ(entry[0] | entry[1] << 8, 261);
    // The descriptors start at byte 176, so 176 + 2,000 = 2,176 passes the 2,048 bytes of the
    // block.
    entry[172] = 0xD0;
    entry[173] = 0x07;  // 2000
    HandMadeVolume::refresh(entry);
    Opened w(volume);
    w.open();
    std::unique_ptr<CNodeIterator> f(w.reader.FindPath(L"f"));
    ASSERT_NE(f, nullptr);
    EXPECT_THROW(f->GetInformationLength(), fs::CFilesystemCorrupt);
}

} // namespace
