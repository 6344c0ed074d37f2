/*
 * Opens UDF images held in memory through UdfVolumeReader and checks what it reports: identifiers,
 * anchors, free space, directory entries and file bytes. An image is loaded as a byte vector, in
 * some tests patched, then handed to Opened, whose open() runs the reader over it. A missing image
 * skips the test instead of failing it. Patches meant to reach a structural check also refresh the
 * descriptor tag, because a stale tag would be refused first. The closing test writes its findings
 * to disk, so that outside tools can be compared with the reader.
 */
#include "../DescriptorPatching.h"
#include "../FsTestStreams.h"
#include "fs/CFilesystemCorrupt.h"
#include "fs/CFilesystemNotFound.h"
#include "fs/CUnsupported.h"
#include "fs/CUserAborted.h"
#include "fs/Delegate.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/CompressedUnicode.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/UdfVolumeReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

using namespace fs::udf;
using fstest::Bytes;
using fstest::le32;
using fstest::refreshTag;
using fstest::setLe32;

namespace {

constexpr std::uint64_t kBs = 2048;

// A file that can't be opened gives the same empty result as an empty file, and REQUIRE_BYTES
// turns that into a skip. The caller passes an absolute path without a drive, since "Z:" is put in
// front of it.
Bytes readPath(const std::string& path)
{
    Bytes out;
    if (FILE* f = std::fopen(("Z:" + path).c_str(), "rb")) {
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            out.insert(out.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return out;
}

// With no fixture directory configured the result is empty at once. Joining the name to an empty
// directory would instead look for "/name" at the root of the drive.
Bytes fixture(const std::string& name)
{
    const std::string dir = ORBX_FS_UDF_FIXTURES;
    return dir.empty() ? Bytes() : readPath(dir + "/" + name);
}

// GTEST_SKIP returns from the enclosing function, so this belongs directly in a test body or
// another function returning void. Inside a loop it ends the whole test, not just the current
// round.
#define REQUIRE_BYTES(bytes)                                   \
    if ((bytes).empty())                                       \
    GTEST_SKIP() << "fixture not made (mkudffs, genisoimage)"

// The reader keeps a pointer to source, which readExtents later reads through. Source is therefore
// declared first and destroyed last, and an Opened must stay where it is once open() has run.
struct Opened {
    explicit Opened(Bytes bytes) : source(std::move(bytes), kBs) {}
    void open(fs::dg::CInterface* progress = nullptr)
    {
        // The reader takes a pointer to the callback pointer. Here that is the address of a
        // parameter, valid only until open() returns; without a callback a plain null is passed.
        reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), progress ? &progress : nullptr);
    }
    fstest::MemoryBlockSource source;
    UdfVolumeReader reader;
};

// Blocks of an image that hold the descriptor with the tag identifier, from block from.
std::uint64_t findTag(Bytes& image, std::uint16_t id, std::uint64_t from = 0)
{
    // Both the identifier and the tag check must hold, so data that merely starts with the right
    // number is passed over. The division drops a partial last block, which keeps the 512-byte
    // check inside the image.
    for (std::uint64_t b = from; b < image.size() / kBs; ++b)
        if (GetTagIdentifier(image.data() + b * kBs, 16) == id && CheckDescriptorTag(image.data() + b * kBs, 512))
            return b;
    // All bits set means no such block. Callers compare with this value before they turn the
    // result into an offset.
    return ~std::uint64_t(0);
}

// Takes over e and releases it, so callers pass the result of EnumAllocationDescriptors straight
// in. Whole blocks are collected and then cut to size: a 5000-byte file is gathered as 3 blocks,
// 6144 bytes, and trimmed to 5000. The result is never padded, so extents that cover too little
// show up as a short vector.
std::vector<std::uint8_t> readExtents(UdfVolumeReader& reader, CEnumExtents* e, std::uint64_t size)
{
    std::vector<std::uint8_t> out;
    CEnumExtentsVector* medium = reader.GetLayout()->ResolveExtents(*e);
    // Released before the null test, so that the early return gives it up as well.
    e->Release();
    if (!medium)
        return out;
    std::vector<std::uint8_t> block(kBs);
    for (; medium->HasCurrent(); medium->MoveNext())
        for (std::uint64_t b = 0; b < medium->BlockCount(); ++b) {
            reader.source->ReadBlocks(medium->LocationOf() + b, block.data(), 1);
            out.insert(out.end(), block.begin(), block.end());
        }
    medium->Release();
    out.resize(std::min<std::size_t>(out.size(), size));
    return out;
}

TEST(UdfVolumeOpen, MkudffsVolumesOfEveryRevisionAndMediaKind)
{
    // The description combines the revision with the kind of partition, so one string per image
    // covers both how the revision is read and how the partition maps are told apart.
    struct Case {
        const char* image;
        const wchar_t* description;
    } cases[] = {
        {"hd.img", L"UDF 2.01 PHYSICAL PARTITION"},   {"r102.img", L"UDF 1.02 PHYSICAL PARTITION"},
        {"r150.img", L"UDF 1.50 PHYSICAL PARTITION"}, {"r200.img", L"UDF 2.00 PHYSICAL PARTITION"},
        {"cdrw.img", L"UDF 2.01 SPARABLE PARTITION"}, {"cdr.img", L"UDF 1.50 VIRTUAL PARTITION"},
        {"bdr.img", L"UDF 2.50 VIRTUAL PARTITION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        Bytes bytes = fixture(c.image);
        // One missing image ends the test here, and the images after it are not tried.
        REQUIRE_BYTES(bytes);
        Opened v(std::move(bytes));
        v.open();
        EXPECT_EQ(v.reader.description, c.description);
        ASSERT_NE(v.reader.GetRoot(), nullptr);
        EXPECT_FALSE(v.reader.GetRoot()->HasCurrent()); // mkudffs makes an empty root
    }
}

TEST(UdfVolumeOpen, HdImageIdentificationAnchorsAndFreeSpace)
{
    Bytes bytes = fixture("hd.img");
    REQUIRE_BYTES(bytes);
    Opened v(std::move(bytes));
    v.open();
    UdfVolumeReader& r = v.reader;
    EXPECT_EQ(r.GetImplementationIdentifier(), L"*Linux UDFFS");
    EXPECT_EQ(r.osClass, L"UNIX");
    EXPECT_EQ(r.GetLogicalVolumeIdentifier(), L"LVTEST");
    EXPECT_EQ(r.GetAnchor256Location(), 256u);
    EXPECT_EQ(r.GetEndAnchorLocation(), 19999u);
    EXPECT_EQ(r.mainSequenceLocation, 96u);
    EXPECT_EQ(r.GetMajorRevision(), 2);
    EXPECT_EQ(r.minorRevision, 1);
    EXPECT_EQ(r.implementationValue1, 0);
    EXPECT_EQ(r.GetBlockSize(), kBs);
    // mkudffs puts the bitmap at partition block 0: it still counts.
    SpaceBitmapRef* bitmap = r.GetSpaceBitmapRef(r.GetMainPartitionIndex());
    ASSERT_NE(bitmap, nullptr);
    // The list belongs to the caller, hence the unique_ptr around the returned pointer.
    std::unique_ptr<CEnumExtentsVector> free(EnumerateFreeSpace(*bitmap));
    std::uint64_t blocks = 0;
    std::uint64_t last = 0;
    // Runs must ascend without overlap: each one starts at or after the end of the run before it,
    // which last holds. Adding up the block counts is only meaningful because of this, as an
    // overlap would count blocks twice.
    for (const auto& e : free->Extents()) {
        EXPECT_GE(e.location, last);
        EXPECT_EQ(e.length, e.blockCount * kBs);
        blocks += e.blockCount;
        last = e.location + e.blockCount;
    }
    EXPECT_EQ(blocks, 19475u);  // udfinfo's freeblocks
    // The kind is changed in a copy, which leaves the reader's own record as it was. A kind that
    // can't be enumerated has to be refused, not taken for an empty list.
    SpaceBitmapRef other = *bitmap;
    other.kind = 2;
    EXPECT_THROW(EnumerateFreeSpace(other), fs::CUnsupported);
}

TEST(UdfVolumeOpen, FindBitAndRunsOfABitmap)
{
    // Bits count from the lowest bit of each byte, so 0x0F sets bits 0 to 3 and 0xF0 sets bits 12
    // to 15. The first clear bit is thus 4, and the next set bit from there is 12.
    const std::uint8_t bitmap[] = {0x0F, 0xF0};
    EXPECT_EQ(FindBit(1, bitmap, 16, 0), 0u);
    EXPECT_EQ(FindBit(0, bitmap, 16, 0), 4u);
    EXPECT_EQ(FindBit(1, bitmap, 16, 4), 12u);
    // When nothing matches, the result is the bit limit, here 16. A loop over runs can use it
    // directly as the end of the last run.
    EXPECT_EQ(FindBit(0, bitmap, 16, 12), 16u);
    // A start past the limit comes back unchanged, 20 and not 16.
    EXPECT_EQ(FindBit(1, bitmap, 16, 20), 20u);
    const std::uint8_t none[] = {0, 0, 0};
    EXPECT_EQ(FindBit(1, none, 24, 0), 24u);
    const std::uint8_t all[] = {0xFF, 0xFF};
    // The limit falls inside the second byte. The answer must be 13, although the byte runs on to
    // bit 16.
    EXPECT_EQ(FindBit(0, all, 13, 1), 13u);
}

TEST(UdfVolumeOpen, SharedImagesOfOtherWriters)
{
    Bytes bytes = fstest::testDataFile("libcdio/udf102.iso");
    REQUIRE_BYTES(bytes);
    Opened v(std::move(bytes));
    v.open();
    EXPECT_EQ(v.reader.description, L"UDF 1.02 PHYSICAL PARTITION");
    EXPECT_EQ(v.reader.osClass, L"Undefined");
    EXPECT_EQ(v.reader.GetLogicalVolumeIdentifier(), L"F\u00e9\u0436\u0398vrier");
    EXPECT_EQ(v.reader.GetAnchor256Location(), 256u);
    EXPECT_EQ(v.reader.GetEndAnchorLocation(), 607u);
    EXPECT_EQ(v.reader.mainSequenceLocation, 32u);
    CNodeIterator* root = v.reader.GetRoot();
    ASSERT_TRUE(root->HasCurrent());
    EXPECT_EQ(root->GetName(), L"F\u00e9\u0436\u0398vrier");
    const std::uint64_t size = root->GetInformationLength();
    // The ten bytes occupy one 2048-byte block, and readExtents cuts the remainder off by the
    // recorded length.
    EXPECT_EQ(readExtents(v.reader, root->EnumAllocationDescriptors(), size),
              (std::vector<std::uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
    // The image holds a single entry, so the first step already leaves the listing.
    EXPECT_FALSE(root->MoveNext());

    Bytes bridge = fstest::testDataFile("libcdio/test-udf1.iso");
    REQUIRE_BYTES(bridge);
    Opened w(std::move(bridge));
    w.open();
    EXPECT_EQ(w.reader.GetImplementationIdentifier(), L"*genisoimage");
    std::map<std::wstring, std::uint64_t> sizes;
    // The root can be walked straight after the open, without a Load. This loop moves the reader's
    // own root iterator to its end.
    for (CNodeIterator* it = w.reader.GetRoot(); it->HasCurrent(); it->MoveNext())
        sizes[it->GetName()] = it->GetInformationLength();
    // A name that was not listed is created by the map with size 0, so a lost file fails this
    // comparison instead of crashing.
    EXPECT_EQ(sizes[L"COPYING"], 35147u);
    EXPECT_EQ(sizes[L"README"], 3843u);
}

TEST(UdfVolumeOpen, PathsOfAGenisoimageBridgeVolume)
{
    Bytes bytes = fixture("b.iso");
    REQUIRE_BYTES(bytes);
    Bytes source = fixture("src/DIR1/b.bin");
    Opened v(bytes);
    v.open();
    // Both slashes separate, and leading, doubled and trailing ones are ignored: the two spellings
    // must lead to the same node.
    for (const wchar_t* path : {L"DIR1\\b.bin", L"/DIR1//b.bin/"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
        std::unique_ptr<CNodeIterator> found(v.reader.FindPath(path));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetName(), L"b.bin");
        ASSERT_EQ(found->GetInformationLength(), 5000u);
        EXPECT_EQ(readExtents(v.reader, found->EnumAllocationDescriptors(), 5000), source);
    }
    // A path that can't be followed to its last part yields null and no exception.
    EXPECT_EQ(std::unique_ptr<CNodeIterator>(v.reader.FindPath(L"a.txt/x")), nullptr);
    EXPECT_EQ(std::unique_ptr<CNodeIterator>(v.reader.FindPath(L"A.TXT")), nullptr);  // case counts
    std::unique_ptr<CNodeIterator> dir(v.reader.FindPath(L"DIR1"));
    ASSERT_NE(dir, nullptr);
    // A node from FindPath stands for the entry itself. Load makes it a listing of the directory,
    // so that GetName now gives the first child.
    dir->Load();
    ASSERT_TRUE(dir->HasCurrent());
    EXPECT_EQ(dir->GetName(), L"b.bin");
    // The empty path stands for the root, which has a current entry without a Load.
    std::unique_ptr<CNodeIterator> empty(v.reader.FindPath(L""));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->HasCurrent());

    // b.bin's FID deleted, its tag refreshed: DIR1 lists nothing.
    Bytes deleted = bytes;
    // File identifier descriptors are padded to multiples of 4 bytes, so a step of 4 meets each of
    // them. The 48 bytes that must remain cover the fixed 38 bytes and the 6-byte name.
    for (std::size_t at = 0; at + 48 <= deleted.size(); at += 4) {
        std::uint8_t* fid = deleted.data() + at;
        // Tag 257 is a file identifier descriptor. Byte 19 holds the name length, 6 for the
        // compression byte 8 plus "b.bin", and bytes 36 and 37 hold the length of the field in
        // front of the name. The literal is split because b is a hex digit and would otherwise be
        // read as part of the \x08 escape.
        if (GetTagIdentifier(fid, 16) == 257 && fid[19] == 6 && std::memcmp(fid + 38 + (fid[36] | fid[37] << 8), "\x08" "b.bin", 6) == 0 &&
            CheckDescriptorTag(fid, 64)) {
            // Bit 0x04 of the file characteristics marks an entry as deleted. The byte is covered
            // by the tag's CRC, so without the refresh the descriptor would be damaged and not
            // merely deleted.
            fid[18] |= 0x04;
            refreshTag(fid);
        }
    }
    Opened gone(std::move(deleted));
    gone.open();
    std::unique_ptr<CNodeIterator> emptied(gone.reader.FindPath(L"DIR1"));
    ASSERT_NE(emptied, nullptr);
    emptied->Load();
    EXPECT_FALSE(emptied->HasCurrent());
    EXPECT_EQ(std::unique_ptr<CNodeIterator>(gone.reader.FindPath(L"DIR1/b.bin")), nullptr);

    Opened plain(fixture("plain.iso"));
    // An image without UDF is reported as not found. Corrupt is kept for volumes that are
    // recognised as UDF and then fail.
    EXPECT_THROW(plain.open(), fs::CFilesystemNotFound);
    EXPECT_EQ(plain.reader.description, L"UNKNOWN FILESYSTEM");

    const std::uint64_t fsd = findTag(bytes, 256);
    ASSERT_NE(fsd, ~std::uint64_t(0));
    // One flipped bit under the CRC, with the tag deliberately left stale, makes the file set
    // descriptor invalid while the structures that lead to it stay intact.
    bytes[fsd * kBs + 200] ^= 1;
    Opened broken(std::move(bytes));
    EXPECT_THROW(broken.open(), fs::CFilesystemCorrupt);
    // A failed open must leave nothing half built: the texts return to their unknown values, and
    // layout and root are null.
    EXPECT_EQ(broken.reader.description, L"UNKNOWN FILESYSTEM");
    EXPECT_EQ(broken.reader.partitionKind, L"UNKNOWN PARTITION");
    EXPECT_EQ(broken.reader.GetLayout(), nullptr);
    EXPECT_EQ(broken.reader.GetRoot(), nullptr);
}

TEST(UdfVolumeOpen, CompressedUnicodeBothWays)
{
    std::uint8_t out[8] = {};
    // The result counts the leading compression byte. Two characters take 1 + 2 = 3 bytes at 8
    // bits and 1 + 2 * 2 = 5 bytes at 16 bits, high byte first.
    EXPECT_EQ(CompressUnicode(2, 8, L"AB", out), 3);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{8, 0x41, 0x42}));
    EXPECT_EQ(CompressUnicode(2, 16, L"AB", out), 5);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{16, 0, 0x41, 0, 0x42}));
    // Only the widths 8 and 16 are exercised as valid here; 9 must be refused with -1.
    EXPECT_EQ(CompressUnicode(2, 9, L"AB", out), -1);
    // An odd number of bytes leaves 0x41 without a partner. It becomes the high byte of a last
    // character, U+4100, and is not dropped.
    const std::uint8_t odd[] = {16, 0x04, 0x36, 0x41};
    EXPECT_EQ(DecodeDString(odd, 4), std::wstring(L"\u0436\u4100"));
    const std::uint8_t nine[] = {9, 0x41};
    EXPECT_EQ(DecodeDString(nine, 2), L"");
    // The text ends at the zero byte, so the C behind it does not appear even though the length
    // covers it.
    const std::uint8_t field[] = {8, 'A', 'B', 0, 'C'};
    EXPECT_EQ(DecodeDString(field, 5), L"AB");
    wchar_t chars[4];
    // The decoder tells a bad width, -1, from an empty text, 0. The count of 1 covers just the
    // compression byte and leaves no characters.
    EXPECT_EQ(UncompressUnicode(1, nine, chars), -1);
    EXPECT_EQ(UncompressUnicode(1, field, chars), 0);
}

// Wraps a function as a callback; returning false asks the reader to stop. Clone copies the
// function, but whatever a lambda captured by reference stays shared, so a clone of the recorder
// would append to the same vector.
class Answer final : public fs::dg::CInterface {
public:
    explicit Answer(std::function<bool(int)> f) : f_(std::move(f)) {}
    std::unique_ptr<CInterface> Clone() const override { return std::make_unique<Answer>(f_); }
    bool Invoke(int value) override { return f_(value); }

private:
    std::function<bool(int)> f_;
};

TEST(UdfVolumeOpen, ProgressAndTheVatScan)
{
    Bytes bytes = fixture("hd.img");
    REQUIRE_BYTES(bytes);
    std::vector<int> seen;
    Answer record([&](int p) { seen.push_back(p); return true; });
    Opened v(std::move(bytes));
    v.open(&record);
    // Checked with ASSERT because the indexing below needs these elements.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 2);
    EXPECT_EQ(seen.back(), 100);
    // Whatever comes between the start and the closing 100 must be a step number of at most 8.
    for (int p : seen)
        EXPECT_TRUE(p <= 8 || p == 100) << p;

    // Without its VAT a write-once volume is scanned backwards; a host that stops it ends the
    // open, and a scan that finds nothing is corrupt.
    Bytes cdr = fixture("cdr.img");
    REQUIRE_BYTES(cdr);
    // Confirms that a file entry, tag 261, really stands in the block that is zeroed further down.
    // With a differently made image the later checks would prove nothing.
    ASSERT_EQ(GetTagIdentifier(cdr.data() + 299 * kBs, 16), 261);  // udfinfo's vatblock
    {
        // Found on the first try: the block before it, which every further search reads, is
        // never read.
        struct Logged final : fs::IBlockSource {
            fstest::MemoryBlockSource& inner;
            std::set<std::uint64_t> read;
            explicit Logged(fstest::MemoryBlockSource& s) : inner(s) {}
            std::uint64_t GetFirstBlock() override { return 0; }
            std::uint64_t GetBlockCount() override { return inner.GetBlockCount(); }
            std::uint64_t GetBlockSize() override { return kBs; }
            void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override
            {
                // A read of several blocks is recorded block by block, so that a question about
                // one block is answered correctly however the reader groups its reads.
                for (std::uint64_t b = first; b < first + count; ++b)
                    read.insert(b);
                inner.ReadBlocks(first, buffer, count);
            }
        };
        for (const char* image : {"cdr.img", "bdr.img"}) {
            SCOPED_TRACE(image);
            // Declared before logged and reader, so it is destroyed after both of them, which
            // refer to it.
            fstest::MemoryBlockSource memory(fixture(image), kBs);
            Logged logged(memory);
            UdfVolumeReader reader;
            reader.OpenUdfVolume(&logged, 0, logged.GetBlockCount(), nullptr);
            const std::uint64_t last = logged.GetBlockCount() - 1;
            EXPECT_TRUE(logged.read.count(last));
            EXPECT_FALSE(logged.read.count(last - 1));
            // The virtual partition is counted along with the physical one that it maps onto.
            EXPECT_EQ(reader.GetLayout()->GetPartitionCount(), 2);
        }
    }
    std::memset(cdr.data() + 299 * kBs, 0, kBs);
    Opened none(cdr);
    EXPECT_THROW(none.open(), fs::CFilesystemCorrupt);
    // Lets steps up to 7 pass and refuses from 8 on. The same image without a callback ends as
    // corrupt, so the abort shows that a refused step is reported before the scan gives up.
    Answer stop([](int p) { return p <= 7; });
    Opened stopped(cdr);
    EXPECT_THROW(stopped.open(&stop), fs::CUserAborted);
    EXPECT_EQ(stopped.reader.description, L"UNKNOWN FILESYSTEM");
}

// Patches of a logical volume descriptor, its tag refreshed.
TEST(UdfVolumeOpen, CraftedStructuresAreCorruptOrBounded)
{
    Bytes hd = fixture("hd.img");
    REQUIRE_BYTES(hd);
    const std::uint64_t lvd = findTag(hd, 6);
    ASSERT_NE(lvd, ~std::uint64_t(0));
    // Bounded claims open: the maps end with their table, the FSD is read by one block.
    struct Patch {
        const char* what;
        bool opens;
        std::function<void(std::uint8_t*)> apply;
    } patches[] = {
        {"map table past the block", false, [](std::uint8_t* d) { setLe32(d + 264, 4000); }},
        {"map of length 0", false, [](std::uint8_t* d) { d[441] = 0; }},
        {"2^32 - 1 maps", true, [](std::uint8_t* d) { setLe32(d + 268, 0xFFFFFFFFu); }},
        {"block size 256", false, [](std::uint8_t* d) { setLe32(d + 212, 256); }},
        {"FSD of 0x3FFFFFFF bytes", true, [](std::uint8_t* d) { setLe32(d + 248, 0x3FFFFFFFu); }},
        {"only a metadata map", false,
         [](std::uint8_t* d) { d[440] = 2; std::memcpy(d + 445, "*UDF Metadata Partition", 23); }},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        Bytes image = hd;
        std::uint8_t* d = image.data() + lvd * kBs;
        p.apply(d);
        // The tag covers the descriptor with its map table as it now stands, inside the block.
        const std::uint32_t length = std::min<std::uint32_t>(440 + le32(d + 264), kBs) - 16;
        d[10] = std::uint8_t(length);
        d[11] = std::uint8_t(length >> 8);
        refreshTag(d);
        // The reserve sequence has the same descriptor; patch it too.
        const std::uint64_t reserve = findTag(image, 6, lvd + 1);
        if (reserve != ~std::uint64_t(0)) {
            std::memcpy(image.data() + reserve * kBs, d, kBs);
            // The copied tag still names the main block as its location, so the field gets the
            // reserve block's number. The tag checksum covers it, which is why a second refresh
            // follows.
            setLe32(image.data() + reserve * kBs + 12, std::uint32_t(reserve));
            refreshTag(image.data() + reserve * kBs);
        }
        Opened v(std::move(image));
        if (p.opens) {
            v.open();
            EXPECT_EQ(v.reader.description, L"UDF 2.01 PHYSICAL PARTITION");
        } else {
            EXPECT_THROW(v.open(), fs::CFilesystemCorrupt);
        }
    }
}

TEST(UdfVolumeOpen, ARootDirectoryPastTheVatIsCorrupt)
{
    Bytes bdr = fixture("bdr.img");
    REQUIRE_BYTES(bdr);
    const std::uint64_t fsd = findTag(bdr, 256);
    ASSERT_NE(fsd, ~std::uint64_t(0));
    // Offset 404 is the block number of the root directory's entry. The tag is refreshed so that
    // the open fails on the number, which has no entry in the VAT, and not on the CRC.
    setLe32(bdr.data() + fsd * kBs + 404, 100000);
    refreshTag(bdr.data() + fsd * kBs);
    Opened v(std::move(bdr));
    EXPECT_THROW(v.open(), fs::CFilesystemCorrupt);
}

TEST(UdfVolumeOpen, SparingTableAndBitmapClaimsBeyondTheirBytes)
{
    Bytes cdrw = fixture("cdrw.img");
    REQUIRE_BYTES(cdrw);
    std::uint64_t table = ~std::uint64_t(0);
    // The identifier text starts at byte 17, behind the 16-byte tag and a flags byte. Finding one
    // table proves that the loop below has something to patch.
    for (std::uint64_t b = 0; b < cdrw.size() / kBs && table == ~std::uint64_t(0); ++b)
        if (std::memcmp(cdrw.data() + b * kBs + 17, "*UDF Sparing Table", 18) == 0)
            table = b;
    ASSERT_NE(table, ~std::uint64_t(0));
    // The table names a size that the open reads; 0xFFFF entries do not fit into it.
    Bytes claims = cdrw;
    // Each block with a sparing table gets the claim, so that no intact copy is left for the
    // reader to use.
    for (std::uint64_t b = 0; b < claims.size() / kBs; ++b)
        if (std::memcmp(claims.data() + b * kBs + 17, "*UDF Sparing Table", 18) == 0) {
            std::uint8_t* t = claims.data() + b * kBs;
            // Bytes 48 and 49 hold the number of entries. At 8 bytes an entry, 65535 of them would
            // need 524280 bytes.
            t[48] = t[49] = 0xFF;
            refreshTag(t);
        }
    Opened v(std::move(claims));
    EXPECT_THROW(v.open(), fs::CFilesystemCorrupt);

    Bytes hd = fixture("hd.img");
    // Opens a copy, so hd can still be patched below with the positions that this reader reports.
    // The ref also stays valid, since h lives to the end of the test.
    Opened h(hd);
    h.open();
    SpaceBitmapRef* ref = h.reader.GetSpaceBitmapRef(0);
    ASSERT_NE(ref, nullptr);
    const std::uint64_t start = h.reader.GetLayout()->GetPartitionStart(0);
    // The bitmap's location is relative to its partition, so the partition start is added to get a
    // block of the image.
    std::uint8_t* bitmap = hd.data() + (start + ref->location) * kBs;
    ASSERT_EQ(GetTagIdentifier(bitmap, 16), 264);
    // Claims the largest possible number of bits while the recorded byte length stays as it is.
    setLe32(bitmap + 16, 0xFFFFFFFFu);
    refreshTag(bitmap);
    Opened big(std::move(hd));
    big.open();
    std::unique_ptr<CEnumExtentsVector> runs(EnumerateFreeSpace(*big.reader.GetSpaceBitmapRef(0)));
    // A run may reach at most the last bit held by the blocks that were recorded. A length of 2456
    // bytes, for example, rounds up to 4096 bytes and allows 32768 bits.
    for (const auto& e : runs->Extents())
        EXPECT_LE(e.location + e.blockCount, 8 * ((ref->length + kBs - 1) / kBs * kBs));
}

} // namespace

namespace {

// Writes what the reader finds for the udfinfo and 7zz judges: the identification of hd.img,
// and every file of the bridge and the mkudffs volumes with its size and bytes.
void dumpTree(UdfVolumeReader& reader, CNodeIterator& dir, const std::string& prefix, const std::string& out,
              FILE* list)
{
    // Walks depth first and uses up the iterator, which must already be loaded. Directories get no
    // line of their own and appear only as a prefix of their files' paths.
    for (; dir.HasCurrent(); dir.MoveNext()) {
        std::string name;
        // Each character is cut to one byte, so the output matches for names whose characters fit
        // into a byte.
        for (wchar_t c : dir.GetName())
            name += char(c);
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        if (dir.IsDirectory()) {
            // The child belongs to this loop and needs its Load before the recursion can list it.
            std::unique_ptr<CNodeIterator> child(dir.OpenChild());
            child->Load();
            dumpTree(reader, *child, path, out, list);
            continue;
        }
        const std::uint64_t size = dir.GetInformationLength();
        std::fprintf(list, "%s %llu\n", path.c_str(), static_cast<unsigned long long>(size));
        std::vector<std::uint8_t> bytes = readExtents(reader, dir.EnumAllocationDescriptors(), size);
        // The separators become underscores so that one directory takes every file: DIR1/b.bin is
        // written as DIR1_b.bin.
        std::string flat = path;
        for (char& c : flat)
            if (c == '/')
                c = '_';
        // fopen creates no directories, so "files" must exist beforehand. If it doesn't, the bytes
        // are left out while the line in the list remains.
        if (FILE* f = std::fopen(("Z:" + out + "/files/" + flat).c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
}

TEST(UdfReaderPair, WritesWhatTheReaderFound)
{
    // An unset variable fails the test and doesn't skip it, so this test has to be run with an
    // output directory or filtered out.
    const char* out = std::getenv("ORBX_UDF_PAIR_OUT");
    ASSERT_NE(out, nullptr);
    Bytes hd = fixture("hd.img");
    REQUIRE_BYTES(hd);
    Opened v(std::move(hd));
    v.open();
    if (FILE* f = std::fopen((std::string("Z:") + out + "/hd.found").c_str(), "wb")) {
        std::string label;
        for (wchar_t c : v.reader.GetLogicalVolumeIdentifier())
            label += char(c);
        // Plain key=value lines. The key anchor appears twice, first for block 256 and then for
        // the end of the volume.
        std::fprintf(f, "lvid=%s\nanchor=%llu\nanchor=%llu\nmvds=%llu\n", label.c_str(),
                     static_cast<unsigned long long>(v.reader.GetAnchor256Location()),
                     static_cast<unsigned long long>(v.reader.GetEndAnchorLocation()),
                     static_cast<unsigned long long>(v.reader.mainSequenceLocation));
        std::unique_ptr<CEnumExtentsVector> free(EnumerateFreeSpace(*v.reader.GetSpaceBitmapRef(0)));
        std::uint64_t blocks = 0;
        for (const auto& e : free->Extents())
            blocks += e.blockCount;
        std::fprintf(f, "freeblocks=%llu\n", static_cast<unsigned long long>(blocks));
        std::fclose(f);
    }
    Bytes bridge = fstest::testDataFile("libcdio/test-udf1.iso");
    REQUIRE_BYTES(bridge);
    Opened w(std::move(bridge));
    w.open();
    FILE* list = std::fopen((std::string("Z:") + out + "/bridge.list").c_str(), "wb");
    // dumpTree writes to the list without testing it, so the test has to stop here if the file
    // couldn't be created.
    ASSERT_NE(list, nullptr);
    dumpTree(w.reader, *w.reader.GetRoot(), "", out, list);
    std::fclose(list);
}

} // namespace
