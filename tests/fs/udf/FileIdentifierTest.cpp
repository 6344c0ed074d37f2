// File identifier descriptors, d-strings and the packing of a directory's FIDs into blocks.
#include "fs/CUnsupported.h"
#include "fs/udf/FileIdentifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace fs::udf;

namespace {

// The packing test looks for the identifier and the values 1 and 20 at bytes 1, 24 and 28 of the
// entity written into a grown FID.
const ImplementationEntity kEntity{L"*VORTANIX", 1, 0, 2, 20};
// In order: ICB extent length, block, partition and unique id. The child test finds them again
// from byte 20 of the descriptor on.
const FidIcb kIcb{2048, 300, 1, 77};

std::uint16_t u16(const Fid& f, std::size_t at) { return std::uint16_t(f[at] | f[at + 1] << 8); }

TEST(UdfDString, FixedFieldsAndIdentifiers)
{
    const std::wstring forty(40, L'x');
    struct Case {
        int compression;
        std::uint64_t characters;
    } cases[] = {{8, 28}, {16, 14}};
    for (const Case& c : cases) {
        std::uint8_t field[32];
        // A nonzero fill shows that the encoder clears the unused bytes itself.
        std::fill(std::begin(field), std::end(field), 0xEE);
        EXPECT_EQ(EncodeDString(forty.c_str(), c.compression, field, 32), 30u);
        EXPECT_EQ(field[0], c.compression);
        EXPECT_EQ(field[31], 29) << "bytes used, compression identifier included";
        // Both cases use 29 bytes: 1 + 28 * 1 and 1 + 14 * 2. Bytes 29 and 30 must then be zero,
        // and byte 31 holds the count.
        const std::size_t used = 1 + c.characters * (c.compression / 8);
        for (std::size_t k = used; k < 31; ++k)
            EXPECT_EQ(field[k], 0) << k;
        // Holds for 16-bit characters too, because they are stored high byte first and the low
        // byte comes last.
        EXPECT_EQ(field[used - 1], 'x');
    }
    std::uint8_t empty[32];
    std::fill(std::begin(empty), std::end(empty), 0xEE);
    // An empty string leaves no compression identifier either: the whole field is zero and the
    // result is 0.
    EXPECT_EQ(EncodeDString(L"", 8, empty, 32), 0u);
    EXPECT_TRUE(std::all_of(std::begin(empty), std::end(empty), [](std::uint8_t b) { return b == 0; }));

    const std::wstring thirteen = L"ABCDEFGHIJKLM";
    // Without a buffer the call only measures: 1 + 13 bytes here and 1 + 13 * 2 for 16-bit
    // characters.
    EXPECT_EQ(EncodeDString(thirteen.c_str(), 8, nullptr, kNoField), 14u);
    EXPECT_EQ(EncodeDString(thirteen.c_str(), 16, nullptr, kNoField), 27u);
    std::uint8_t wide[27];
    EncodeDString(L"\u00e9A", 16, wide, kNoField);
    EXPECT_EQ(wide[0], 16);
    EXPECT_EQ(wide[1], 0x00);
    EXPECT_EQ(wide[2], 0xE9);
    EXPECT_EQ(wide[4], 'A');
}

TEST(UdfFid, ChildAndParentDescriptors)
{
    struct Case {
        const wchar_t* name;
        int compression;
        std::size_t identifier, size;
    } cases[] = {
        {L"ABCDEFGHIJKLM", 8, 14, 52},
        {L"ABCDEFGHIJKLM", 16, 27, 68},
        {L"ABC", 8, 4, 44},
    };
    // A FID is 38 bytes plus its identifier, rounded up to a multiple of 4: 38 + 14 = 52 needs no
    // padding, 38 + 27 = 65 becomes 68, and 38 + 4 = 42 becomes 44. The CRC length leaves out the
    // 16-byte tag.
    for (const Case& c : cases) {
        Fid f = MakeChildFid(c.name, c.compression, kFidFile, kIcb, 3, 0);
        EXPECT_EQ(f[19], c.identifier);
        EXPECT_EQ(f.size(), c.size);
        EXPECT_EQ(FidSize(f.data(), f.size()), c.size);
        EXPECT_EQ(u16(f, 0), 257);
        EXPECT_EQ(u16(f, 2), 3);
        EXPECT_EQ(u16(f, 10), c.size - 16);
        EXPECT_EQ(u16(f, 16), 1) << "file version";
        EXPECT_EQ(f[20], 0x00);
        EXPECT_EQ(f[21], 0x08) << "ICB extent length 2048";
        EXPECT_EQ(u16(f, 28), 1) << "partition";
        EXPECT_EQ(f[32], 77) << "unique id's low half";
    }
    Fid parent = MakeParentFid(kIcb, 2, 1);
    EXPECT_EQ(parent.size(), 40u);
    // Bits 0, 1 and 3: existence, directory and parent.
    EXPECT_EQ(parent[18], 0x0B);
    EXPECT_EQ(parent[19], 0);
    EXPECT_EQ(u16(parent, 6), 1) << "serial number";
    EXPECT_EQ(parent[32], 0) << "the parent entry carries no unique id";

    // L_FI is one byte.
    EXPECT_NO_THROW(MakeChildFid(std::wstring(127, L'a').c_str(), 16, kFidFile, kIcb, 3, 0));
    // 127 characters of 16 bits give 1 + 254 = 255 bytes, the most L_FI can hold, and 128 would
    // give 257. With 8 bits the limit lies between 254 and 255 characters.
    EXPECT_THROW(MakeChildFid(std::wstring(128, L'a').c_str(), 16, kFidFile, kIcb, 3, 0), fs::CUnsupported);
    EXPECT_NO_THROW(MakeChildFid(std::wstring(254, L'a').c_str(), 8, kFidFile, kIcb, 3, 0));
    EXPECT_THROW(MakeChildFid(std::wstring(255, L'a').c_str(), 8, kFidFile, kIcb, 3, 0), fs::CUnsupported);
}

TEST(UdfFid, ResizeMovesTheIdentifierBehindTheGrownImplementationUse)
{
    Fid f = MakeChildFid(L"NAME", 8, kFidDirectory, kIcb, 2, 1);
    // The -1 keeps the identifier's length. 38 + 32 + 5 = 75 rounds up to 76, and the five
    // identifier bytes move from offset 38 to 70.
    Fid grown = ResizeFid(f, -1, 32);
    EXPECT_EQ(grown.size(), 76u);
    EXPECT_EQ(u16(grown, 36), 32);
    EXPECT_EQ(u16(grown, 10), 60);
    EXPECT_TRUE(std::all_of(grown.begin() + 38, grown.begin() + 70, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(std::string(grown.begin() + 70, grown.begin() + 75), std::string("\x08NAME", 5));
    // Bytes 10 and 11 are left out of both comparisons, since the CRC length changes from 28 to 60
    // with the size. Bytes 36 and 37 hold the new implementation use length.
    EXPECT_TRUE(std::equal(f.begin(), f.begin() + 10, grown.begin())) << "tag start";
    EXPECT_TRUE(std::equal(f.begin() + 12, f.begin() + 36, grown.begin() + 12)) << "version to ICB";
}

TEST(UdfFid, ChildOrder)
{
    auto fid = [](const wchar_t* name, int compression, std::uint16_t version = 1) {
        Fid f = MakeChildFid(name, compression, kFidFile, kIcb, 2, 1);
        // Patches the low byte of the file version after the FID is built. The CRC is left as it
        // was, which the comparison of identifiers and versions does not depend on.
        f[16] = std::uint8_t(version);
        return f;
    };
    std::vector<Fid> children = {fid(L"B", 16),     fid(L"ABC", 8), fid(L"AB", 8, 2), MakeParentFid(kIcb, 2, 1),
                                 fid(L"AB", 8, 1), fid(L"Z", 8),   fid(L"A", 16)};
    // No two children share both identifier and version, so the outcome does not depend on how
    // std::sort, which is not stable, treats equal elements.
    std::sort(children.begin(), children.end(), FidBefore);
    std::vector<std::pair<std::string, int>> order;
    for (const Fid& f : children)
        order.push_back({std::string(f.begin() + 38, f.begin() + 38 + f[19]), f[16]});
    // The parent's empty identifier sorts first. The compression byte takes part in the
    // comparison, so 8-bit "Z" precedes 16-bit "A", and the version decides between the two "AB".
    // The literals are split after \x08 because A and B would be read as further hex digits, and
    // the 16-bit ones need an explicit length because they contain a zero byte.
    const std::vector<std::pair<std::string, int>> expected = {
        {"", 1}, {"\x08" "AB", 1}, {"\x08" "AB", 2}, {"\x08" "ABC", 1}, {"\x08Z", 1},
        {std::string("\x10\0A", 3), 1}, {std::string("\x10\0B", 3), 1}};
    EXPECT_EQ(order, expected);
}

// A FID of size s (a multiple of 4, as every FID) with no identifier: its implementation use
// makes up the size.
Fid sized(std::size_t size) { return NewFid(0, std::uint16_t(size - 38), 2, 1); }

TEST(UdfFid, PackingKeepsEveryFidInsideItsBlock)
{
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;
        std::vector<std::size_t> packed;
    } cases[] = {
        {"20 bytes left before a 40-byte FID", {2028, 40}, {2048, 40}},
        {"52 bytes left: 12 would stay behind it", {1996, 40}, {2048, 40}},
        {"80 bytes left: it stays", {1968, 40}, {1968, 40}},
        {"the last FID never grows", {1996}, {1996}},
        {"a block filled exactly", {2048, 40, 40}, {2048, 40, 40}},
    };
    for (const Case& c : cases) {
        std::vector<Fid> fids;
        for (std::size_t s : c.sizes)
            fids.push_back(sized(s));
        // PackFids grows a FID in place up to the end of its block when the next one cannot follow
        // it there. In the second case the 40-byte FID would fit into the 52 bytes left, but the
        // 12 behind it could hold no FID, so the first grows from 1996 to 2048.
        std::uint64_t total = PackFids(fids, 2048, kEntity);
        std::vector<std::size_t> packed;
        std::uint64_t sum = 0;
        for (const Fid& f : fids) {
            packed.push_back(f.size());
            sum += f.size();
            EXPECT_EQ(u16(f, 10), f.size() - 16) << c.what;
        }
        EXPECT_EQ(packed, c.packed) << c.what;
        EXPECT_EQ(total, sum) << c.what;
    }

    // An implementation use grown from below 32 to 32 or more starts with the entity.
    std::vector<Fid> fids = {sized(1968), sized(40), sized(40)};
    // After 1968 + 40 bytes the block has 40 left. The second FID takes them and becomes 80 bytes,
    // and the third starts the next block: 2048 + 40 = 2088.
    EXPECT_EQ(PackFids(fids, 2048, kEntity), 2088u);
    ASSERT_EQ(fids[1].size(), 80u);
    // 80 - 38 = 42 bytes, up from 2, so the entity fits. It starts at offset 38 with a flags byte,
    // its identifier follows at 39 and its suffix at 38 + 24.
    EXPECT_EQ(u16(fids[1], 36), 42);
    EXPECT_EQ(std::string(fids[1].begin() + 39, fids[1].begin() + 48), "*VORTANIX");
    EXPECT_EQ(fids[1][38 + 24], 1) << "OS class";
    EXPECT_EQ(fids[1][38 + 28], 20);
    EXPECT_EQ(fids[0].size(), 1968u);
}

} // namespace
