// Entry fields and child entries set on UDF writer nodes.
#include "fs/CUnsupported.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace fs;
using namespace fs::udf;

namespace {

struct Volume {
    CLayoutRegion volume{"VOLUME", 2048};
    CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, 100, kNoBlock);
    CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 100);
    CLayoutRegion* file = physical->AddWindowedChild("FILES", 0, 200, kNoBlock);
    UdfVolumeWriter writer;
    explicit Volume(std::uint16_t revision)
    {
        writer.revision = revision;
        writer.SetRegions(&volume, physical, directory, file);
    }
};

std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }

TEST(UdfNodeAttributes, FieldsAtTheOffsetsOfEachEntryKind)
{
    struct Case {
        std::uint16_t revision;
        std::uint32_t uniqueId, access, modification, attribute, creation;
    } cases[] = {{0x150, 160, 72, 84, 96, 0}, {0x200, 200, 80, 92, 116, 104}};
    for (const Case& c : cases) {
        Volume v(c.revision);
        CFileNode f(&v.writer);
        f.Open(2, v.writer.AllocatePartitionBlocks(2, 2048).block, 1);
        f.SetUniqueId(5);
        f.SetFileType(4);
        f.SetPermissions(0x1234);
        f.SetUid(7);
        f.SetGid(8);
        f.SetFileLinkCount(3);
        const std::uint8_t a[12] = {1}, m[12] = {2}, t[12] = {3}, k[12] = {4};
        f.SetAccessTime(a);
        f.SetModificationTime(m);
        f.SetAttributeTime(t);
        const std::uint8_t* e = f.GetEntry();
        EXPECT_EQ(e[c.uniqueId], 5) << c.revision;
        EXPECT_EQ(f.GetUniqueId(), 5u);
        EXPECT_EQ(e[27], 4);
        EXPECT_EQ(le32(e + 44), 0x1234u);
        EXPECT_EQ(le32(e + 36), 7u);
        EXPECT_EQ(le32(e + 40), 8u);
        EXPECT_EQ(f.GetFileLinkCount(), 3);
        EXPECT_EQ(e[c.access], 1);
        EXPECT_EQ(e[c.modification], 2);
        EXPECT_EQ(e[c.attribute], 3);
        if (c.creation) {
            f.SetCreationTime(k);
            EXPECT_EQ(e[c.creation], 4);
        } else {
            EXPECT_THROW(f.SetCreationTime(k), CUnsupported);
        }
    }
}

TEST(UdfNodeAttributes, ChildEntries)
{
    Volume v(0x150);
    CDirectoryNode dir(&v.writer);
    dir.Open(1, v.writer.AllocatePartitionBlocks(1, 2048).block, 1);
    dir.SetParentLocation(1, 44, 9);
    EXPECT_EQ(le32(dir.GetChild(0).data() + 20), 2048u);
    EXPECT_EQ(le32(dir.GetChild(0).data() + 24), 44u);
    EXPECT_EQ(le32(dir.GetChild(0).data() + 32), 9u);
    const std::size_t i = dir.AddFileFid(L"LONGER_NAME", 2, 5, 17, 8);
    dir.SetChildName(i, L"ABC", 8);
    EXPECT_EQ(dir.GetChild(i)[19], 4);
    EXPECT_EQ(dir.GetChild(i).size(), 44u);
    EXPECT_EQ(dir.GetChildName(i), L"ABC");
    dir.SetChildName(i, L"\u00e9", 16);
    EXPECT_EQ(dir.GetChildName(i), L"\u00e9");
    EXPECT_THROW(dir.SetChildName(i, std::wstring(128, L'x').c_str(), 16), CUnsupported);
    EXPECT_EQ(dir.GetChildName(i), L"\u00e9") << "a refused name leaves the child as it was";
    dir.SetChildVersion(i, 3);
    EXPECT_EQ(dir.GetChild(i)[16], 3);
    dir.SetChildLocation(i, 2, 77);
    EXPECT_EQ(le32(dir.GetChild(i).data() + 24), 77u);
    EXPECT_EQ(le32(dir.GetChild(i).data() + 20), 2048u) << "the extent length stays";
    dir.Close();
    EXPECT_EQ(dir.GetChildCount(), 0u);
    EXPECT_FALSE(dir.HasEntry());
}

} // namespace

namespace {

TEST(UdfNodeAttributes, FactoriesAndDiscard)
{
    for (std::uint16_t revision : {0x102, 0x201}) {
        Volume v(revision);
        std::unique_ptr<CFileNode> f(v.writer.CreateFile());
        std::unique_ptr<CDirectoryNode> d(v.writer.CreateDirectory());
        ASSERT_TRUE(f && d);
        EXPECT_EQ(f->GetTagIdentifier(), revision < 0x200 ? 261 : 266);
        EXPECT_EQ(d->GetTagIdentifier(), f->GetTagIdentifier());
        EXPECT_FALSE(f->HasEntry());
        EXPECT_EQ(f->GetPartitionIndex(), -1);

        const std::uint64_t at = v.writer.AllocatePartitionBlocks(2, 2048).block;
        f->Open(2, at, 1);
        f->SetSize(5000);
        f->Discard();
        EXPECT_FALSE(f->HasEntry());
        for (std::uint64_t b = at; b < at + 4; ++b)
            EXPECT_TRUE(v.file->GetBuffer()->GetBlockState(b) & block_state::Free) << b;
        // The freed entry block taken by other data keeps that data through completion.
        std::vector<std::uint8_t> other(2048, 0xAB);
        v.file->GetBuffer()->WriteBlocks(at, other.data(), 1);
        v.volume.RunCallbacks();
        auto* block = static_cast<const std::uint8_t*>(v.file->GetBuffer()->GetBlockPointer(at));
        ASSERT_TRUE(block);
        EXPECT_EQ(block[4], 0xAB) << "no tag was finished into the discarded entry's block";
        EXPECT_EQ(block[12], 0xAB);
    }
}

} // namespace
