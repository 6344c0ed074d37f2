// UDF volumes built by the writer: the layout plan, the descriptors as recorded, the
// completion of the tags, and the round trip through the reader. The pair writes images for
// udfinfo, udflabel and 7zz.
#include "../FsTestStreams.h"
#include "fs/CNotEnoughSpace.h"
#include "fs/CUnsupported.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/CEnumExtentsVector.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/DescriptorTag.h"
#include "fs/udf/Timestamp.h"
#include "fs/udf/UdfVolumeReader.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace fs;
using namespace fs::udf;
using fstest::Bytes;

namespace {

constexpr std::uint64_t kBs = 2048;

std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | std::uint64_t(le32(p + 4)) << 32; }

Bytes pattern(std::size_t size, unsigned seed)
{
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i)
        out[i] = std::uint8_t((i * 131 + seed * 7 + (i >> 11)) & 0xFF);
    return out;
}

// The three files and one subdirectory of the acceptance tree.
struct TreeFile {
    const wchar_t* directory;  // null: the root
    const wchar_t* name;
    const char* path;
    Bytes data;
};
std::vector<TreeFile> acceptanceTree()
{
    return {{nullptr, L"EMPTY.TXT", "EMPTY.TXT", {}},
            {L"SUBDIR", L"SMALL.BIN", "SUBDIR/SMALL.BIN", pattern(3 * 2048 + 5, 1)},
            {nullptr, L"BIG.BIN", "BIG.BIN", pattern(100 * 1024, 2)}};
}

// A volume built by the writer into a root region, as the volume builder drives it: plan,
// label, the tree with entries in the directory partition and data in the file partition,
// the volume structures.
struct Volume {
    CLayoutRegion root{"ROOT", kBs};
    UdfVolumeWriter writer;  // after the region: gone before it

    explicit Volume(std::uint16_t revision, std::uint64_t start = 0, std::uint32_t options = 9,
                    std::uint64_t alignment = 32)
    {
        writer.SetRevision(revision);
        writer.PlanVolumeLayout(&root, start, 257, 0, alignment, 1, options,
                                revision >= 0x250 ? UdfVolumeWriter::kMetadataPartition
                                                  : UdfVolumeWriter::kPhysicalPartition);
    }

    UdfVolumeWriter::Location newEntry() { return writer.AllocatePartitionBlocks(1, kBs); }

    void addFile(CDirectoryNode& parent, const wchar_t* name, const Bytes& data)
    {
        const auto entry = newEntry();
        std::unique_ptr<CFileNode> file(writer.CreateFile());
        file->Open(entry.partition, entry.block, CFileNode::Create);
        if (!data.empty()) {
            std::unique_ptr<CEnumExtentsVector> extents(writer.AllocateFileExtents(2, data.size()));
            IBlockBuffer* store = writer.GetPartitionRegion(2)->GetBuffer();
            std::size_t at = 0;
            for (const auto& e : extents->Extents()) {
                Bytes blocks(std::size_t(e.blockCount * kBs));
                std::memcpy(blocks.data(), data.data() + at, std::size_t(e.length));
                store->WriteBlocks(e.location, blocks.data(), e.blockCount);
                at += std::size_t(e.length);
            }
            file->AddExtents(*extents);
        }
        parent.AddFileFid(name, entry.partition, entry.block, file->GetUniqueId(), 8);
        file->Close();
    }

    void addTree(const std::vector<TreeFile>& files)
    {
        CDirectoryNode* top = writer.GetRootDirectory();
        std::map<std::wstring, std::unique_ptr<CDirectoryNode>> directories;
        for (const TreeFile& f : files) {
            CDirectoryNode* parent = top;
            if (f.directory) {
                auto& d = directories[f.directory];
                if (!d) {
                    const auto entry = newEntry();
                    d.reset(writer.CreateDirectory());
                    d->Open(entry.partition, entry.block, CFileNode::Create);
                    const auto r = writer.GetRootLocation();
                    d->SetParentLocation(r.partition, r.block, std::uint32_t(top->GetUniqueId()));
                    top->AddDirectoryFid(f.directory, entry.partition, entry.block, d->GetUniqueId(), 8);
                }
                parent = d.get();
            }
            addFile(*parent, f.name, f.data);
        }
        for (auto& [name, d] : directories)
            d->Close();
    }

    // The root region's blocks up to the last one used: the image of the medium.
    Bytes image()
    {
        const std::uint64_t end = root.GetUsedEnd();
        Bytes out(std::size_t(end * kBs));
        root.GetBuffer()->ReadBlocks(0, out.data(), end);
        return out;
    }

    Bytes build(const std::vector<TreeFile>& files = {})
    {
        addTree(files);
        writer.WriteVolumeStructures();
        return image();
    }
};

const std::uint8_t* blockAt(const Bytes& image, std::uint64_t b) { return image.data() + b * kBs; }

// The descriptor's tag checks and names its own location.
void expectTag(const Bytes& image, std::uint64_t b, std::uint16_t id, std::uint32_t location)
{
    const std::uint8_t* d = blockAt(image, b);
    EXPECT_EQ(GetTagIdentifier(d, 16), id) << "block " << b;
    EXPECT_TRUE(CheckDescriptorTag(d, int(kBs))) << "block " << b;
    EXPECT_EQ(le32(d + 12), location) << "block " << b;
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += char(c);
    return out;
}

Bytes readExtents(UdfVolumeReader& reader, CEnumExtents* e, std::uint64_t size)
{
    Bytes out;
    CEnumExtentsVector* medium = reader.GetLayout()->ResolveExtents(*e);
    e->Release();
    if (!medium)
        return out;
    Bytes block(kBs);
    for (; medium->HasCurrent(); medium->MoveNext())
        for (std::uint64_t b = 0; b < medium->BlockCount(); ++b) {
            reader.source->ReadBlocks(medium->LocationOf() + b, block.data(), 1);
            out.insert(out.end(), block.begin(), block.end());
        }
    medium->Release();
    out.resize(std::min<std::size_t>(out.size(), std::size_t(size)));
    return out;
}

// Every file of the tree with its bytes, by path.
void walk(UdfVolumeReader& reader, CNodeIterator& dir, const std::string& prefix, std::map<std::string, Bytes>& out)
{
    for (; dir.HasCurrent(); dir.MoveNext()) {
        const std::string name = narrow(dir.GetName());
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        if (dir.IsDirectory()) {
            std::unique_ptr<CNodeIterator> child(dir.OpenChild());
            child->Load();
            out[path + "/"];
            walk(reader, *child, path, out);
        } else {
            out[path] = readExtents(reader, dir.EnumAllocationDescriptors(), dir.GetInformationLength());
        }
    }
}

struct Opened {
    explicit Opened(Bytes bytes) : source(std::move(bytes), kBs)
    {
        reader.OpenUdfVolume(&source, 0, source.GetBlockCount(), nullptr);
    }
    std::map<std::string, Bytes> files()
    {
        std::map<std::string, Bytes> out;
        walk(reader, *reader.GetRoot(), "", out);
        return out;
    }
    fstest::MemoryBlockSource source;
    UdfVolumeReader reader;
};

std::map<std::string, Bytes> expectedFiles(const std::vector<TreeFile>& tree)
{
    std::map<std::string, Bytes> out;
    for (const TreeFile& f : tree) {
        if (f.directory)
            out[narrow(f.directory) + "/"];
        out[f.path] = f.data;
    }
    return out;
}

std::uint64_t reserveSequenceOf(const Volume& v)
{
    return v.writer.GetAbsoluteBlock(v.writer.GetPlannedRegions().reserveSequence, 0);
}

// Block of the main sequence's descriptor with the sequence position i.
std::uint64_t mainDescriptor(const UdfVolumeWriter& w, std::uint64_t i) { return w.GetMainSequenceLocation() + i; }

TEST(UdfVolumePlan, UdfOnlyVolumeOnAnEmptyStoreTakesItsFixedPlaces)
{
    Volume v(0x201);
    const auto& r = v.writer.GetPlannedRegions();
    ASSERT_NE(r.recognition, nullptr);
    EXPECT_EQ(v.writer.GetAbsoluteBlock(r.recognition, 0), 16u);
    EXPECT_EQ(r.recognition->GetLength(), 4u);
    EXPECT_EQ(v.writer.GetMainSequenceLocation(), 20u);
    EXPECT_EQ(v.writer.GetAbsoluteBlock(r.integrity, 0), 36u);
    EXPECT_EQ(v.writer.GetAbsoluteBlock(r.anchors[0], 0), 256u);
    // The system area is taken too: nothing is laid below the recognition sequence.
    IBlockBuffer* store = v.root.GetBuffer();
    for (std::uint64_t b : {0u, 15u, 16u, 19u, 20u, 35u, 36u, 39u, 256u})
        EXPECT_NE(store->GetBlockState(b) & block_state::Used, 0) << b;
    EXPECT_NE(store->GetBlockState(40) & block_state::Free, 0);
    // Without a metadata partition the file set descriptor opens the partition and the root
    // entry follows its terminating descriptor.
    EXPECT_EQ(v.writer.GetFileSetLocation().partition, 1);
    EXPECT_EQ(v.writer.GetAbsoluteBlock(v.writer.GetPartitionRegion(1), v.writer.GetFileSetLocation().block), 257u);
    EXPECT_EQ(v.writer.GetAbsoluteBlock(v.writer.GetPartitionRegion(1), v.writer.GetRootLocation().block), 259u);
    EXPECT_EQ(v.writer.GetRootDirectory()->GetUniqueId(), 0u);
    EXPECT_EQ(v.writer.directoryCount, 1u);
    // 16 upper-case hexadecimal digits.
    ASSERT_EQ(v.writer.volumeSetIdentifier.size(), 16u);
    for (wchar_t c : v.writer.volumeSetIdentifier)
        EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F')) << narrow(v.writer.volumeSetIdentifier);
}

TEST(UdfVolumePlan, BridgeOptionsLeaveTheSystemAreaToTheIsoSide)
{
    CLayoutRegion root{"ROOT", kBs};
    // The ISO side's blocks 0-25 are taken before the plan.
    root.GetBuffer()->Reserve(0, 26);
    UdfVolumeWriter w;
    w.SetRevision(0x150);
    w.PlanVolumeLayout(&root, 0, 257, 0, 32, 1, UdfVolumeWriter::Plan, UdfVolumeWriter::kPhysicalPartition);
    EXPECT_EQ(w.GetPlannedRegions().recognition, nullptr);
    EXPECT_EQ(w.GetMainSequenceLocation(), 26u);
    EXPECT_EQ(w.GetAbsoluteBlock(w.GetPlannedRegions().integrity, 0), 42u);
    EXPECT_EQ(w.partitionStart, 257);
}

TEST(UdfVolumePlan, AnchorGroupHoldsTwiceTheAlignmentInAnchors)
{
    struct Case {
        std::uint64_t alignment;
        std::size_t anchors;
        std::uint64_t groupLength;
    } cases[] = {{32, 64, 288}, {1, 2, 257}, {256, 512, 512}};
    for (const Case& c : cases) {
        Volume v(0x201, 0, 9, c.alignment);
        v.build();
        const auto& r = v.writer.GetPlannedRegions();
        ASSERT_EQ(r.anchors.size(), 1 + c.anchors) << c.alignment;
        const std::uint64_t p = v.writer.GetAbsoluteBlock(r.reserveSequence, 0);
        CLayoutRegion* group = r.anchors[1]->GetParent();
        EXPECT_EQ(group->GetLength(), c.groupLength) << c.alignment;
        EXPECT_EQ(v.writer.GetAbsoluteBlock(group, 0), p + 16) << c.alignment;
        for (std::size_t i = 0; i < c.anchors; ++i)
            EXPECT_EQ(v.writer.GetAbsoluteBlock(r.anchors[1 + i], 0), p + 16 + i) << c.alignment;
        // The reserve sequence follows the partition, and the group ends the volume.
        EXPECT_EQ(p, std::uint64_t(v.writer.partitionEnd)) << c.alignment;
        EXPECT_EQ(v.root.GetUsedEnd(), p + 16 + c.groupLength) << c.alignment;
        const Bytes image = v.image();
        for (std::size_t i = 0; i < c.anchors; ++i)
            expectTag(image, p + 16 + i, tag_id::AnchorVolumePointer, std::uint32_t(p + 16 + i));
        EXPECT_EQ(GetTagIdentifier(blockAt(image, p + 16 + c.anchors), 16), 0) << c.alignment;
    }
}

TEST(UdfVolumePlan, MetadataPartitionStartsAtLeast32BlocksIn)
{
    struct Case {
        std::uint16_t revision;
        const wchar_t* kind;
        std::uint64_t alignment;
        std::uint64_t offset;
    } cases[] = {{0x250, UdfVolumeWriter::kMetadataPartition, 48, 48},
                 {0x250, UdfVolumeWriter::kMetadataPartition, 16, 32},
                 {0x260, UdfVolumeWriter::kMetadataPartition, 32, 32},
                 {0x250, UdfVolumeWriter::kPhysicalPartition, 48, 0}};
    for (const Case& c : cases) {
        CLayoutRegion root{"ROOT", kBs};
        UdfVolumeWriter w;
        w.SetRevision(c.revision);
        w.PlanVolumeLayout(&root, 0, 257, 0, c.alignment, 1, 9, c.kind);
        EXPECT_EQ(w.GetPartitionRegion(1)->GetStart(), 257 + c.offset) << c.alignment;
        EXPECT_EQ(w.GetPartitionRegion(2)->GetStart(), 257 + c.offset) << c.alignment;
        EXPECT_EQ(w.HasMetadataPartition(), c.offset > 0);
        if (w.HasMetadataPartition()) {
            EXPECT_EQ(w.GetMetadataFileLocation().block, 257u);
            EXPECT_EQ(w.GetPartitionStart(1), std::int64_t(257 + c.offset));
        }
        EXPECT_EQ(w.GetPartitionStart(0), 257);
        // From 2.50 the physical and directory parts are padded to the alignment, with or
        // without the metadata partition.
        w.WriteVolumeStructures();
        EXPECT_EQ(w.GetPartitionRegion(0)->GetLength() % c.alignment, 0u) << c.alignment;
        EXPECT_EQ(w.GetPartitionRegion(1)->GetLength() % c.alignment, 0u) << c.alignment;
    }
}

TEST(UdfVolumePlan, RefusesBadOptionsAlignmentsAndKindsBeforeAnyRegion)
{
    struct Case {
        std::uint32_t options;
        std::uint64_t alignment;
        const wchar_t* kind;
        bool regions;  // the failure comes after the volume's regions
    } cases[] = {{0, 32, UdfVolumeWriter::kPhysicalPartition, false},
                 {2, 32, UdfVolumeWriter::kPhysicalPartition, false},
                 {1, 0, UdfVolumeWriter::kPhysicalPartition, false},
                 {1, 257, UdfVolumeWriter::kPhysicalPartition, false},
                 {1, 1000, UdfVolumeWriter::kPhysicalPartition, false},
                 {1, 32, L"SPARABLE PARTITION", true}};
    for (const Case& c : cases) {
        CLayoutRegion root{"ROOT", kBs};
        UdfVolumeWriter w;
        EXPECT_THROW(w.PlanVolumeLayout(&root, 0, 257, 0, c.alignment, 1, c.options, c.kind), CUnsupported)
            << c.options << " " << c.alignment;
        EXPECT_EQ(root.GetFirstChild() != nullptr, c.regions) << c.options << " " << c.alignment;
        EXPECT_EQ(w.GetRootDirectory(), nullptr);
    }
}

TEST(UdfVolumePlan, TakenAnchorBlockIsNoRoom)
{
    CLayoutRegion root{"ROOT", kBs};
    root.GetBuffer()->Reserve(100 + 256, 1);
    UdfVolumeWriter w;
    EXPECT_THROW(w.PlanVolumeLayout(&root, 100, 257, 0, 32, 1, 1, UdfVolumeWriter::kPhysicalPartition),
                 CNotEnoughSpace);
}

TEST(UdfVolumePlan, SecondPlanClosesTheFirstRoot)
{
    CLayoutRegion first{"ROOT", kBs}, second{"ROOT", kBs};
    UdfVolumeWriter w;
    w.SetRevision(0x201);
    w.PlanVolumeLayout(&first, 0, 257, 0, 32, 1, 9, UdfVolumeWriter::kPhysicalPartition);
    const auto location = w.GetRootLocation();
    IBlockBuffer* store = w.GetPartitionRegion(location.partition)->GetBuffer();
    const auto* entry = static_cast<const std::uint8_t*>(store->GetBlockPointer(location.block));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(le16(entry), 0);  // not committed yet
    w.PlanVolumeLayout(&second, 0, 257, 0, 32, 1, 9, UdfVolumeWriter::kPhysicalPartition);
    // Closing committed it into the first tree.
    EXPECT_EQ(le16(entry), 266);
    EXPECT_EQ(w.GetPartitionRegion(0)->GetParent(), &second);
    EXPECT_EQ(w.directoryCount, 1u);
    w.WriteVolumeStructures();
    Bytes image(std::size_t(second.GetUsedEnd() * kBs));
    second.GetBuffer()->ReadBlocks(0, image.data(), second.GetUsedEnd());
    Opened o(std::move(image));
    EXPECT_EQ(o.files().size(), 0u);
}

TEST(UdfVolumeStructures, RoundTripThroughTheReaderAtEveryRevision)
{
    struct Case {
        std::uint16_t revision;
        const wchar_t* description;
    } cases[] = {{0x102, L"UDF 1.02 PHYSICAL PARTITION"}, {0x150, L"UDF 1.50 PHYSICAL PARTITION"},
                 {0x200, L"UDF 2.00 PHYSICAL PARTITION"}, {0x201, L"UDF 2.01 PHYSICAL PARTITION"},
                 {0x250, L"UDF 2.50 METADATA PARTITION"}, {0x260, L"UDF 2.60 METADATA PARTITION"}};
    const auto tree = acceptanceTree();
    for (const Case& c : cases) {
        Volume v(c.revision);
        v.writer.SetVolumeLabel(L"TESTDISC", 16);
        Opened o(v.build(tree));
        EXPECT_EQ(o.reader.description, c.description);
        EXPECT_EQ(o.reader.GetLogicalVolumeIdentifier(), L"TESTDISC");
        EXPECT_EQ(o.reader.GetImplementationIdentifier(), L"*VORTANIX");
        EXPECT_EQ(o.reader.mainSequenceLocation, 20u);
        EXPECT_EQ(o.files(), expectedFiles(tree)) << c.revision;
    }
}

// An entry parked as the bytes it uses reads, once the structures are written, exactly as
// the same entry closed in its block: each kind of file entry the volume builder makes (made
// and closed at once, or reopened for its extents as the builder does once the data is
// placed), at the revisions of each entry kind and of the metadata partition. An entry that
// needs continuation blocks stays in its block.
TEST(UdfVolumeStructures, AParkedEntryReadsAsTheSameEntryClosedInItsBlock)
{
    struct Kind {
        const wchar_t* name;
        bool reopened;
        std::vector<std::uint64_t> extents;  // bytes each
        bool parks;
    };
    const std::uint64_t longest = 0x40000000u - kBs;
    const std::vector<Kind> kinds = {
        {L"new and empty", false, {}, true},
        {L"reopened, empty", true, {}, true},
        {L"\u00E9t\u00E9 \u03A9 small", true, {5000}, true},
        {L"3 GiB", true, {longest, longest, longest, 6144}, true},
        {L"300 extents", true, std::vector<std::uint64_t>(300, kBs), false},
    };
    const std::uint8_t when[12] = {0x3C, 0x10, 0xEA, 0x07, 6, 30, 12, 5, 9, 0, 0, 0};
    for (const std::uint16_t revision : {0x102, 0x201, 0x250}) {
        SCOPED_TRACE(revision);
        auto build = [&](Volume& v, bool park, std::vector<UdfVolumeWriter::Location>& entries) {
            const std::int32_t data = v.writer.HasMetadataPartition() ? 2 : 1;
            auto finish = [&](CFileNode& f) { park ? v.writer.ParkEntry(f) : f.Close(); };
            std::uint64_t at = 4000;
            for (const Kind& k : kinds) {
                const auto entry = v.newEntry();
                entries.push_back(entry);
                std::unique_ptr<CFileNode> f(v.writer.CreateFile());
                f->Open(entry.partition, entry.block, CFileNode::Create);
                f->SetAccessTime(when);
                f->SetModificationTime(when);
                f->SetAttributeTime(when);
                if (f->GetTagIdentifier() == 266)
                    f->SetCreationTime(when);
                v.writer.GetRootDirectory()->AddFileFid(k.name, entry.partition, entry.block, f->GetUniqueId(), 16);
                finish(*f);
                if (!k.reopened)
                    continue;
                std::unique_ptr<CFileNode> again(v.writer.CreateFile());
                again->Open(entry.partition, entry.block, 0);
                for (const std::uint64_t bytes : k.extents) {
                    again->AddExtent(data, at, bytes);
                    at += (bytes + kBs - 1) / kBs + 1;
                }
                finish(*again);
            }
            return v.build();
        };
        Volume closed(revision), parked(revision);
        std::vector<UdfVolumeWriter::Location> closedEntries, parkedEntries;
        const Bytes want = build(closed, false, closedEntries);
        const Bytes got = build(parked, true, parkedEntries);
        ASSERT_EQ(closedEntries.size(), parkedEntries.size());
        CLayoutRegion* region = parked.writer.GetPartitionRegion(1);
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(narrow(kinds[i].name));
            const std::uint64_t b = parked.writer.GetAbsoluteBlock(region, parkedEntries[i].block);
            ASSERT_EQ(b, closed.writer.GetAbsoluteBlock(closed.writer.GetPartitionRegion(1), closedEntries[i].block));
            ASSERT_LE((b + 1) * kBs, got.size());
            EXPECT_EQ(Bytes(blockAt(got, b), blockAt(got, b + 1)), Bytes(blockAt(want, b), blockAt(want, b + 1)));
            EXPECT_TRUE(CheckDescriptorTag(blockAt(got, b), int(kBs)));
            EXPECT_EQ((region->GetBuffer()->GetBlockState(parkedEntries[i].block) & block_state::Mapped) != 0,
                      kinds[i].parks);
        }
        // The reader finds every entry by its identifier, with its size.
        Opened o(got);
        std::map<std::wstring, std::uint64_t> sizes, expected;
        for (CNodeIterator& root = *o.reader.GetRoot(); root.HasCurrent(); root.MoveNext())
            sizes[root.GetName()] = root.GetInformationLength();
        for (const Kind& k : kinds) {
            std::uint64_t size = 0;
            for (const std::uint64_t bytes : k.extents)
                size += bytes;
            expected[k.name] = size;
        }
        EXPECT_EQ(sizes, expected);
    }
}

TEST(UdfVolumeStructures, RevisionDecidesVersionsSerialsAndContents)
{
    struct Case {
        std::uint16_t revision, version, serial;
        const char* nsr;
    } cases[] = {{0x102, 2, 1, "NSR02"}, {0x150, 2, 1, "NSR02"}, {0x200, 3, 1, "NSR03"},
                 {0x201, 3, 0, "NSR03"}, {0x250, 3, 0, "NSR03"}, {0x260, 3, 0, "NSR03"}};
    for (const Case& c : cases) {
        Volume v(c.revision);
        const Bytes image = v.build();
        EXPECT_EQ(0, std::memcmp(blockAt(image, 17) + 1, c.nsr, 5)) << c.revision;
        EXPECT_EQ(0, std::memcmp(blockAt(image, 16) + 1, "BEA01", 5));
        EXPECT_EQ(0, std::memcmp(blockAt(image, 18) + 1, "TEA01", 5));
        const std::uint8_t* pd = blockAt(image, mainDescriptor(v.writer, 3));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pd + 25)), std::string("+") + c.nsr);
        for (std::uint64_t b : {20u, 21u, 22u, 23u, 24u, 25u, 36u, 37u, 256u}) {
            EXPECT_EQ(le16(blockAt(image, b) + 2), c.version) << c.revision << " block " << b;
            EXPECT_EQ(le16(blockAt(image, b) + 6), c.serial) << c.revision << " block " << b;
        }
        // The domain and the entities name the revision.
        const std::uint8_t* lvd = blockAt(image, mainDescriptor(v.writer, 1));
        EXPECT_STREQ(reinterpret_cast<const char*>(lvd + 217), "*OSTA UDF Compliant");
        EXPECT_EQ(le16(lvd + 216 + 24), c.revision);
        EXPECT_EQ(lvd[216 + 26], 1);  // hard write protect
        const std::uint8_t* iuvd = blockAt(image, mainDescriptor(v.writer, 4));
        EXPECT_STREQ(reinterpret_cast<const char*>(iuvd + 21), "*UDF LV Info");
        EXPECT_EQ(le16(iuvd + 20 + 24), c.revision);
        const std::uint8_t* lvid = blockAt(image, 36);
        const std::uint32_t n = le32(lvid + 72);
        EXPECT_EQ(le16(lvid + 80 + 8 * n + 40), c.revision == 0x260 ? 0x250 : c.revision);
        EXPECT_EQ(le16(lvid + 80 + 8 * n + 42), c.revision);
        EXPECT_EQ(le16(lvid + 80 + 8 * n + 44), c.revision);
    }
}

TEST(UdfVolumeStructures, DescriptorsOfARootOnlyVolume)
{
    struct Case {
        std::uint16_t revision;
        std::uint16_t lvdCrc, lvidCrc;
    } cases[] = {{0x201, 430, 118}, {0x102, 430, 118}, {0x250, 494, 126}, {0x260, 494, 126}};
    for (const Case& c : cases) {
        Volume v(c.revision);
        const Bytes image = v.build();
        const std::uint64_t mvds = v.writer.GetMainSequenceLocation();
        const std::uint64_t rvds = v.writer.GetAbsoluteBlock(v.writer.GetPlannedRegions().reserveSequence, 0);
        const std::uint16_t ids[6] = {1, 6, 7, 5, 4, 8};
        for (std::uint64_t seq : {mvds, rvds})
            for (std::uint64_t i = 0; i < 6; ++i) {
                expectTag(image, seq + i, ids[i], std::uint32_t(seq + i));
                if (i < 5) {
                    EXPECT_EQ(le32(blockAt(image, seq + i) + 16), i) << "sequence number";
                }
            }
        const std::uint8_t* lvd = blockAt(image, mvds + 1);
        EXPECT_EQ(le16(lvd + 10), c.lvdCrc) << c.revision;
        EXPECT_EQ(le16(blockAt(image, mvds + 2) + 10), 8);
        for (std::uint64_t i : {0u, 3u, 4u, 5u})
            EXPECT_EQ(le16(blockAt(image, mvds + i) + 10), 496);
        const std::uint8_t* lvid = blockAt(image, 36);
        expectTag(image, 36, tag_id::LogicalVolumeIntegrity, 36);
        expectTag(image, 37, tag_id::Terminating, 37);
        EXPECT_EQ(le16(lvid + 10), c.lvidCrc) << c.revision;
        EXPECT_EQ(le32(lvid + 28), 1u);  // closed
        // The root drew 16 and the metadata files none: the next unique id is the same in every
        // revision.
        EXPECT_EQ(le64(lvid + 40), 17u) << c.revision;
        const std::uint32_t n = le32(lvid + 72);
        EXPECT_EQ(le32(lvid + 76), 46u);
        EXPECT_EQ(le32(lvid + 80 + 8 * n + 32), 0u);  // files
        EXPECT_EQ(le32(lvid + 80 + 8 * n + 36), 1u);  // directories: the root
        // Partition descriptor, size table and map agree on the partition.
        const std::uint8_t* pd = blockAt(image, mvds + 3);
        EXPECT_EQ(le32(pd + 188), 257u);
        EXPECT_EQ(le32(lvid + 80 + 4 * n), le32(pd + 192));
        EXPECT_EQ(le32(pd + 188) + le32(pd + 192), std::uint32_t(v.writer.partitionEnd));
        EXPECT_EQ(le32(pd + 184), 1u);
        // The file set descriptor is block 0 of its partition and names the root entry.
        const std::uint8_t* fsd = nullptr;
        if (n == 1) {
            EXPECT_EQ(le32(lvd + 264), 6u);
            EXPECT_EQ(le32(lvd + 252), 0u);
            expectTag(image, 257, 256, 0);
            expectTag(image, 258, tag_id::Terminating, 1);
            fsd = blockAt(image, 257);
            EXPECT_EQ(le32(fsd + 404), 2u);  // the root entry after the terminator
        } else {
            EXPECT_EQ(le32(lvd + 264), 70u);
            EXPECT_EQ(lvd[446], 2);
            EXPECT_EQ(0, std::memcmp(lvd + 451, "*UDF Metadata Partition", 23));
            EXPECT_EQ(le32(lvd + 486), 0u);  // the metadata file opens the partition
            EXPECT_EQ(le32(lvd + 494), 0xFFFFFFFFu);
            EXPECT_EQ(le32(lvd + 498), 32u);
            EXPECT_EQ(le16(lvd + 502), 32u);
            EXPECT_EQ(le16(lvd + 256), 1u);  // in the metadata partition
            const std::uint64_t d = 257 + 32;
            expectTag(image, d, 256, 0);
            fsd = blockAt(image, d);
            EXPECT_EQ(le16(fsd + 408), 1u);
            EXPECT_EQ(le32(lvid + 84 + 4 * n), std::uint32_t(v.writer.GetPartitionRegion(1)->GetLength()));
            // Metadata file and mirror: one extent over the directory partition each.
            for (std::uint32_t location : {le32(lvd + 486), le32(lvd + 490)}) {
                const std::uint8_t* e = blockAt(image, 257 + location);
                expectTag(image, 257 + location, 266, location);
                EXPECT_EQ(e[27], location == 0 ? 250 : 251);
                EXPECT_EQ(le16(e + 48), 0);  // link count
                EXPECT_EQ(le64(e + 200), 0u);  // unique id: outside the tree's numbering
                EXPECT_EQ(le16(e + 34) & 7, 0);  // short descriptors
                EXPECT_EQ(le32(e + 212), 8u);
                EXPECT_EQ(le32(e + 216 + 4), 32u);
                EXPECT_EQ(le32(e + 216), std::uint32_t(v.writer.GetPartitionRegion(1)->GetLength() * kBs));
                EXPECT_EQ(le64(e + 56), le64(e + 64));  // information length = object size
                EXPECT_EQ(0, std::memcmp(e + 80, lvid + 16, 12));  // access time = recording time
                EXPECT_EQ(0, std::memcmp(e + 104, lvid + 16, 12));  // creation time
            }
        }
        EXPECT_EQ(le32(fsd + 400), kBs);
        EXPECT_EQ(0, std::memcmp(fsd + 16, lvid + 16, 12));
        // The primary descriptor's recording time, and every anchor pointing at both sequences.
        EXPECT_EQ(0, std::memcmp(blockAt(image, mvds) + 376, lvid + 16, 12));
        const std::uint8_t* anchor = blockAt(image, 256);
        expectTag(image, 256, tag_id::AnchorVolumePointer, 256);
        EXPECT_EQ(le32(anchor + 16), 16 * kBs);
        EXPECT_EQ(le32(anchor + 20), mvds);
        EXPECT_EQ(le32(anchor + 28), rvds);
        EXPECT_EQ(le32(lvd + 432), 4 * kBs);
        EXPECT_EQ(le32(lvd + 436), 36u);
    }
}

TEST(UdfVolumeStructures, LabelsAndIdentifiersAreCutToTheirFields)
{
    struct Case {
        std::uint32_t width;
        std::size_t kept;
    } cases[] = {{16, 14}, {8, 28}};
    const std::wstring label = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
    for (const Case& c : cases) {
        Volume v(0x201);
        v.writer.SetVolumeLabel(label, c.width);
        v.writer.implementationIdentifier = L"*AN IMPLEMENTATION IDENTIFIER OVER 23";
        const Bytes image = v.build();
        const std::uint8_t* pvd = blockAt(image, 20);
        EXPECT_EQ(pvd[24], c.width);
        EXPECT_EQ(pvd[24 + 31], 29) << c.width;
        const std::size_t step = c.width / 8;
        EXPECT_EQ(pvd[24 + step * c.kept], c.width == 16 ? 'N' : '1') << c.width;
        EXPECT_EQ(pvd[24 + step * c.kept + 1], 0) << c.width;
        // The file set identifier is as short; the logical volume identifier holds all 30.
        EXPECT_EQ(0, std::memcmp(blockAt(image, 257) + 304, pvd + 24, 32));
        Opened o(image);
        EXPECT_EQ(o.reader.GetLogicalVolumeIdentifier(), label);
        // Entity identifiers keep 23 bytes and no terminator.
        EXPECT_EQ(0, std::memcmp(pvd + 389, "*AN IMPLEMENTATION IDEN", 23));
        EXPECT_EQ(pvd[388 + 24], 1);  // the suffix: OS class
        // The volume set identifier at 8 bits.
        EXPECT_EQ(pvd[72], 8);
        EXPECT_EQ(pvd[72 + 127], 17);
    }
    Volume empty(0x201);
    empty.writer.SetVolumeLabel(L"", 16);
    const Bytes image = empty.build();
    const std::uint8_t zeros[128] = {};
    EXPECT_EQ(0, std::memcmp(blockAt(image, 20) + 24, zeros, 32));
    EXPECT_EQ(0, std::memcmp(blockAt(image, 21) + 84, zeros, 128));
    EXPECT_EQ(0, std::memcmp(blockAt(image, 257) + 304, zeros, 32));
}

TEST(UdfVolumeStructures, PrimaryImplementationUseIsCopiedUpTo64Bytes)
{
    Volume v(0x201);
    std::uint8_t use[65];
    for (int i = 0; i < 65; ++i)
        use[i] = std::uint8_t(i + 1);
    v.writer.SetPvdImplementationUse(use, 64);
    EXPECT_THROW(v.writer.SetPvdImplementationUse(use + 1, 65), CUnsupported);
    const Bytes image = v.build();
    EXPECT_EQ(0, std::memcmp(blockAt(image, 20) + 420, use, 64));
    // The reserve sequence's copy too.
    const std::uint64_t reserve = reserveSequenceOf(v);
    EXPECT_EQ(0, std::memcmp(blockAt(image, reserve) + 420, use, 64));
}

// A later session at 2.50 or 2.60: the mirror entry lies right after the partition's blocks,
// not the volume start further on.
TEST(UdfVolumeStructures, MirrorOfALaterSessionFollowsThePartition)
{
    Volume v(0x260, 1000);
    const auto tree = acceptanceTree();
    v.addTree(tree);
    v.writer.WriteVolumeStructures();
    const Bytes image = v.image();
    const std::uint64_t mvds = v.writer.GetMainSequenceLocation();
    EXPECT_EQ(mvds, 1000u + 20);
    const std::uint8_t* lvd = blockAt(image, mvds + 1);
    const std::uint8_t* pd = blockAt(image, mvds + 3);
    EXPECT_EQ(le32(pd + 188), 1257u);
    const std::uint32_t mirror = le32(lvd + 490);
    EXPECT_EQ(1257 + mirror, v.writer.GetMetadataMirrorLocation().block);
    EXPECT_LT(mirror, le32(pd + 192));
    EXPECT_LT(le32(pd + 192), 400u);  // no gap of 1000 blocks
    expectTag(image, 1257 + mirror, 266, mirror);
    EXPECT_EQ(blockAt(image, 1257 + mirror)[27], 251);
    // The mirror is the block after the partition's other blocks.
    IBlockBuffer* store = v.root.GetBuffer();
    EXPECT_NE(store->GetBlockState(1257 + mirror - 1) & block_state::Used, 0);
    const auto source = std::make_shared<fstest::MemoryBlockSource>(image, kBs);
    UdfVolumeReader reader;
    reader.OpenUdfVolume(source.get(), 1000, source->GetBlockCount() - 1000, nullptr);
    EXPECT_EQ(reader.description, L"UDF 2.60 METADATA PARTITION");
}

TEST(UdfVolumeStructures, SecondCallRepeatsTheStructuresOverTheSameBlocks)
{
    for (std::uint16_t revision : {0x201, 0x260}) {
        Volume v(revision);
        const auto tree = acceptanceTree();
        v.addTree(tree);
        v.writer.WriteVolumeStructures();
        const Bytes first = v.image();
        const auto mirror = v.writer.GetMetadataMirrorLocation();
        v.writer.WriteVolumeStructures();
        const Bytes second = v.image();
        ASSERT_EQ(first.size(), second.size()) << revision;
        EXPECT_EQ(v.writer.GetMetadataMirrorLocation().block, mirror.block);
        expectTag(second, 36, tag_id::LogicalVolumeIntegrity, 36);
        // Writing the metadata files again numbers nothing again.
        EXPECT_EQ(le64(blockAt(second, 36) + 40), le64(blockAt(first, 36) + 40)) << revision;
        Opened o(second);
        EXPECT_EQ(o.files(), expectedFiles(tree)) << revision;
        // The recording time carries the system's zone.
        Timestamp t;
        ASSERT_TRUE(Timestamp::parse(blockAt(second, 20) + 376, 12, t));
        EXPECT_EQ(t.type(), 1);
        TIME_ZONE_INFORMATION zone{};
        const DWORD id = GetTimeZoneInformation(&zone);
        EXPECT_EQ(t.timeZone(), id == TIME_ZONE_ID_INVALID ? Timestamp::kNoTimeZone : -zone.Bias);
    }
}

} // namespace

namespace {

std::string pairOut()
{
    const char* out = std::getenv("ORBX_UDF_WRITER_OUT");
    return out ? out : "";
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(("Z:" + path).c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

Bytes readFile(const std::string& path)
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

// The Wine half of the writer pair: UDF-only volumes (options 9 at block 0) for udfinfo,
// udflabel and 7zz, with the source files beside them.
TEST(UdfWriterPair, WritesImagesForTheTools)
{
    const std::string out = pairOut();
    ASSERT_FALSE(out.empty());
    // The copy of an earlier run must not stand in for this one's.
    std::remove(("Z:" + out + "/relabelled.img").c_str());
    const auto tree = acceptanceTree();
    struct Image {
        const char* name;
        std::uint16_t revision;
        const wchar_t* label;
    } images[] = {{"r201", 0x201, L"TESTDISC"}, {"long", 0x201, L"ABCDEFGHIJKLMNOPQRST"}, {"r260", 0x260, L"TESTDISC"}};
    for (const Image& i : images) {
        Volume v(i.revision);
        v.writer.SetVolumeLabel(i.label, 16);
        ASSERT_TRUE(writeFile(out + "/" + i.name + ".img", v.build(tree))) << i.name;
        ASSERT_TRUE(writeFile(out + "/" + i.name + ".vsid", Bytes(v.writer.volumeSetIdentifier.begin(),
                                                                    v.writer.volumeSetIdentifier.end())));
    }
    for (const TreeFile& f : tree)
        ASSERT_TRUE(writeFile(out + "/src/" + f.path, f.data)) << f.path;
}

// After udflabel gave the copy a new volume identifier, the reader still finds the same tree.
TEST(UdfWriterPair, ReopensTheRelabelledCopy)
{
    const std::string out = pairOut();
    ASSERT_FALSE(out.empty());
    Bytes image = readFile(out + "/relabelled.img");
    if (image.empty())
        GTEST_SKIP() << "udflabel made no copy";
    Opened o(std::move(image));
    EXPECT_EQ(o.reader.description, L"UDF 2.01 PHYSICAL PARTITION");
    EXPECT_EQ(o.files(), expectedFiles(acceptanceTree()));
}

} // namespace

namespace {

// Run with TZ pinned to a zone and ORBX_PINNED_ZONE_MINUTES to its standard offset: the
// recording time carries that offset and holds local standard time, daylight saving or not.
TEST(UdfRecordingTimePair, HoldsStandardTimeOfThePinnedZone)
{
    const char* minutes = std::getenv("ORBX_PINNED_ZONE_MINUTES");
    ASSERT_NE(minutes, nullptr);
    const int offset = std::atoi(minutes);
    SYSTEMTIME before{};
    GetSystemTime(&before);
    Volume v(0x201);
    const Bytes image = v.build();
    SYSTEMTIME after{};
    GetSystemTime(&after);
    Timestamp t;
    ASSERT_TRUE(Timestamp::parse(blockAt(image, 20) + 376, 12, t));
    EXPECT_EQ(t.type(), 1);
    EXPECT_EQ(t.timeZone(), offset);
    // Back to UTC by the recorded offset: between the two readings of the clock.
    SYSTEMTIME utc{};
    ASSERT_TRUE(TimestampToSystemTime(utc, t));
    FILETIME a{}, b{}, u{};
    SystemTimeToFileTime(&before, &a);
    SystemTimeToFileTime(&after, &b);
    SystemTimeToFileTime(&utc, &u);
    auto ticks = [](const FILETIME& f) { return std::uint64_t(f.dwHighDateTime) << 32 | f.dwLowDateTime; };
    // The stamp keeps centiseconds: allow the 10 ms it drops.
    EXPECT_GE(ticks(u) + 100000, ticks(a));
    EXPECT_LE(ticks(u), ticks(b));
}

} // namespace
