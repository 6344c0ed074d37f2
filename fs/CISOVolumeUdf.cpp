// The UDF side of a volume build: the UDF file tree made beside the ISO 9660 trees, and the
// UDF structures written once every file has its sectors. The ISO side places every file's
// data; UDF entries point at the same sectors.
#include "fs/CISOVolume.h"

#include "orbx/IString.h"
#include "fs/CBlockBufferStream.h"
#include "fs/CException.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CLayoutRegion.h"
#include "fs/DiscInfoFile.h"
#include "fs/ShortNames.h"
#include "fs/udf/CDirectoryNode.h"
#include "fs/udf/FileIdentifier.h"
#include "fs/udf/Timestamp.h"
#include "fs/udf/UdfVolumeWriter.h"
#include "stream/LocalTime.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>

namespace orbx {

namespace {

using fs::udf::CDirectoryNode;
using fs::udf::CFileNode;
using fs::udf::UdfVolumeWriter;

// A name of 255 bytes or more does not fit a FID's identifier length (with compression 16,
// 127 characters already make 255 bytes).
constexpr std::uint64_t kLongIdentifier = 255;
// The first anchor's block, counted from the volume's start (ECMA-167 3/8.4.2.1).
constexpr std::int64_t kAnchorBlock = 256;

std::wstring wide(IString* s)
{
    const wchar_t* w = s ? s->GetW() : nullptr;
    return w ? std::wstring(w) : std::wstring();
}

// The node's date as a UDF timestamp of the machine's local standard time.
void stampOf(CISONode* node, std::int32_t index, std::uint8_t out[12])
{
    ZonedTime z{};
    node->GetTime(&z, index);
    const std::uint64_t ticks = NanosecondsToFileTime(z.utc);
    FILETIME ft;
    ft.dwLowDateTime = DWORD(ticks);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    SYSTEMTIME utc{}, local{};
    FileTimeToSystemTime(&ft, &utc);
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        local = utc;
    fs::udf::Timestamp t;
    fs::udf::MakeTimestamp(t, local);
    t.store(out);
}

struct ChildName {
    std::wstring text;
    int width;  // the identifier's compression: 8 or 16 bits a unit
};

// The node's own compression, except for a name that 16 bits a unit cannot hold whole in a
// FID (128 units or more) and whose every unit is at most U+00FF: 8 bits hold it whole up to
// 254 characters, where 16 bits would shorten it. Shorter names keep their 16 bits.
int identifierWidth(CISONode* child, const std::wstring& name)
{
    if (child->GetNameEncoding() == 8)
        return 8;
    if (2 * std::uint64_t(name.size()) + 1 <= kLongIdentifier)
        return 16;
    return std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::uint16_t(c) <= 0xFF; }) ? 8 : 16;
}

// The identifiers of a directory's children: a name too long for a FID is replaced by a
// short name that no other child of the directory got.
std::vector<ChildName> childNames(const std::vector<CISONode*>& children)
{
    std::vector<ChildName> names;
    std::set<std::wstring> replaced;
    for (CISONode* child : children) {
        Ref<IString> s = Ref<IString>::adopt(child->GetName());
        std::wstring name = wide(s.get());
        const int width = identifierWidth(child, name);
        const std::uint64_t length = fs::udf::EncodeDString(name.c_str(), width, nullptr, fs::udf::kNoField);
        if (length >= kLongIdentifier) {
            std::wstring candidate;
            if (length == kLongIdentifier && !replaced.count(name)) {
                candidate = name;
            } else {
                for (std::uint32_t counter = 0;; ++counter) {
                    candidate = shortnames::UdfShortName(name.c_str(), name.size(), width, counter);
                    if (!replaced.count(candidate))
                        break;
                }
            }
            replaced.insert(candidate);
            name = candidate;
        }
        names.push_back({std::move(name), width});
    }
    return names;
}

std::vector<CISONode*> listedChildren(CISODirectory* d)
{
    std::vector<CISONode*> out;
    for (const Ref<CISONode>& c : d->GetChildren())
        if (c && !c->IsRemoved())
            out.push_back(c.get());
    return out;
}

CISODirectory* directoryOf(CISONode* node)
{
    void* p = nullptr;
    if (!node->QueryInterface(kCISODirectoryIdentity, &p))
        return nullptr;
    // The identity comes with a reference; the tree keeps the directory alive.
    auto* d = static_cast<CISODirectory*>(static_cast<CISONode*>(p));
    d->Release();
    return d;
}

} // namespace

void CISOVolume::MarkAllocations()
{
    fs::IBlockBuffer* store = udfRoot_->GetBuffer();
    auto mark = [store](std::uint64_t start, std::uint64_t length) {
        if (store->Reserve(start, length))
            return;
        // Part of the run was marked by an earlier pass: only its free blocks are taken.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> free;
        for (auto e = store->CreateEnum(fs::block_state::Free); e->IsValid(); e->Next()) {
            const std::uint64_t a = std::max(e->GetFirst(), start);
            const std::uint64_t b = std::min(e->GetFirst() + e->GetCount(), start + length);
            if (e->GetFirst() >= start + length)
                break;
            if (a < b)
                free.push_back({a, b - a});
        }
        for (const auto& [first, count] : free)
            store->Reserve(first, count);
    };
    // Runs that touch are marked as one: files lie end to end, and a slice of the store for
    // each would cost the UDF side about as much as the file's entry.
    std::uint64_t start = 0, length = 0;
    for (std::int32_t i = 0; i < allocator_->GetAllocationCount(); ++i) {
        if (allocator_->IsReservation(i) || allocator_->GetAllocationLength(i) <= 0)
            continue;
        const auto first = std::uint64_t(allocator_->GetAllocationStart(i));
        const auto count = std::uint64_t(allocator_->GetAllocationLength(i));
        if (length > 0 && first == start + length) {
            length += count;
            continue;
        }
        if (length > 0)
            mark(start, length);
        start = first;
        length = count;
    }
    if (length > 0)
        mark(start, length);
}

void CISOVolume::RaiseUDFDataStart()
{
    const std::uint32_t revision = GetUDFRevision();
    if (!revision)
        return;
    std::int64_t start = std::max<std::int64_t>(startSector_, kAnchorBlock + 1);
    if (revision >= 0x200 && alignment_ > 1) {
        const auto unit = std::int64_t(alignment_);
        const std::int64_t absolute = std::int64_t(baseSector_) + start;
        start = (absolute + unit - 1) / unit * unit - std::int64_t(baseSector_);
    }
    startSector_ = start;
}

bool CISOVolume::BuildUDFTree()
{
    UdfVolumeWriter& w = *udfWriter_;
    try {
        MarkAllocations();
        const std::uint32_t revision = GetUDFRevision();
        w.SetRevision(std::uint16_t(revision));
        w.PlanVolumeLayout(udfRoot_.get(), baseSector_, std::uint64_t(startSector_),
                           std::uint64_t(previousMainSequence_), alignment_, 1, UdfVolumeWriter::Plan,
                           revision >= 0x250 ? UdfVolumeWriter::kMetadataPartition
                                             : UdfVolumeWriter::kPhysicalPartition);
        w.SetVolumeLabel(wide(label_.get()), udfLabelEncoding_);
        udfSequenceLocation_ = std::int64_t(w.GetMainSequenceLocation());
    } catch (const fs::CException&) {
        return false;
    }

    struct Pending {
        UdfVolumeWriter::Location location;
        CDirectoryNode* directory;
        CISODirectory* source;
        bool owned;  // the root belongs to the writer
    };
    std::deque<Pending> queue{{w.GetRootLocation(), w.GetRootDirectory(), root_.get(), false}};
    const std::int32_t entryPart = w.GetDirectoryPartitionIndex();
    bool failed = false;
    while (!queue.empty()) {
        const Pending p = queue.front();
        queue.pop_front();
        std::unique_ptr<CDirectoryNode> owned(p.owned ? p.directory : nullptr);
        const std::vector<CISONode*> children = listedChildren(p.source);
        try {
            const std::vector<ChildName> names = failed ? std::vector<ChildName>() : childNames(children);
            for (std::size_t i = 0; !failed && i < children.size(); ++i) {
                CISONode* child = children[i];
                std::uint8_t modified[12], attributes[12];
                stampOf(child, 0, modified);
                stampOf(child, 1, attributes);
                const UdfVolumeWriter::Location entry = w.AllocatePartitionBlocks(entryPart, 2048);
                child->SetUDFEntryLocation(std::int32_t(entry.block));
                const int width = names[i].width;
                const auto parentId = std::uint32_t(p.directory->GetUniqueId());
                if (CISODirectory* sub = directoryOf(child)) {
                    std::unique_ptr<CDirectoryNode> d(w.CreateDirectory());
                    d->Open(entry.partition, entry.block, CFileNode::Create);
                    d->SetParentLocation(p.location.partition, p.location.block, parentId);
                    p.directory->AddDirectoryFid(names[i].text.c_str(), entry.partition, entry.block, d->GetUniqueId(),
                                                 width);
                    d->SetModificationTime(modified);
                    d->SetAttributeTime(attributes);
                    if (d->GetTagIdentifier() == 266)
                        d->SetCreationTime(attributes);
                    queue.push_back({entry, d.release(), sub, true});
                } else {
                    std::unique_ptr<CFileNode> f(w.CreateFile());
                    f->Open(entry.partition, entry.block, CFileNode::Create);
                    p.directory->AddFileFid(names[i].text.c_str(), entry.partition, entry.block, f->GetUniqueId(),
                                            width);
                    f->SetModificationTime(modified);
                    f->SetAttributeTime(attributes);
                    if (f->GetTagIdentifier() == 266)
                        f->SetCreationTime(attributes);
                    w.ParkEntry(*f);
                    AdvanceProgress(1);
                }
            }
            if (owned)
                owned->Close();
        } catch (const fs::CException&) {
            failed = true;
        }
        progress_ = std::min(progress_, 100.0);
        if (status_)
            status_->SetProgress(4, std::int32_t(progress_));
    }
    if (failed)
        return false;
    try {
        if (!w.PrepareVolumeLayout())
            return false;
    } catch (const fs::CException&) {
        return false;
    }
    // The UDF structures placed so far take their sectors in the volume; the ISO side's own
    // runs, marked above, are held there already.
    // Written blocks that touch are held as one run: every file's entry stands in a slice of
    // its own, and a run each would cost the volume a reservation, and the save a stream, per
    // file. The ISO side's runs are never written here, and the anchor keeps its own kind.
    fs::IBlockBuffer* store = udfRoot_->GetBuffer();
    const std::uint64_t anchor = baseSector_ + 256;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    bool joinable = false;
    for (auto e = store->CreateEnum(fs::block_state::Used); e->IsValid(); e->Next()) {
        const std::uint64_t first = e->GetFirst(), count = e->GetCount();
        const bool written = (e->GetState() & fs::block_state::Written) != 0 && first != anchor;
        if (written && joinable && runs.back().first + runs.back().second == first)
            runs.back().second += count;
        else
            runs.push_back({first, count});
        joinable = written;
    }
    for (const auto& [first, count] : runs)
        allocator_->Reserve(std::int32_t(first), std::int32_t(count),
                            first == anchor ? CSectorSpaceAllocator::Structures : CSectorSpaceAllocator::FileData);
    return true;
}

bool CISOVolume::WriteUDFDescriptors()
{
    UdfVolumeWriter& w = *udfWriter_;
    const std::uint32_t revision = GetUDFRevision();
    try {
        MarkAllocations();
        if (discInfoLocation_ > 0) {
            char text[64];
            if (FormatDifLocation(text, sizeof text, std::uint64_t(discInfoLocation_)))
                w.SetPvdImplementationUse(text, std::int32_t(std::strlen(text)));
        }
        const std::int32_t entryPart = w.GetDirectoryPartitionIndex();
        const std::int32_t dataPart = w.HasMetadataPartition() ? w.GetFilePartitionIndex() : entryPart;
        std::int64_t lowest = w.GetPartitionStart(dataPart), highest = lowest;
        // Extents count from the data part's own start; the sectors below it wrap round, as
        // the logical blocks do once the partition start comes down to the lowest file.
        const std::uint64_t origin = w.GetPartitionRegion(dataPart)->GetStart();
        const std::uint64_t longest = w.GetMaxExtentLength();
        for (const Ref<CISODirectory>& d : directories_) {
            std::int32_t files = 0;
            for (const Ref<CISONode>& child : d->GetChildren()) {
                CISOFile* file = child && !child->IsRemoved() ? FileOf(child.get()) : nullptr;
                if (!file || file->GetLocation() < 0 || file->GetUDFEntryLocation() < 0)
                    continue;
                std::unique_ptr<CFileNode> node(w.CreateFile());
                node->Open(entryPart, std::uint64_t(file->GetUDFEntryLocation()), 0);
                const auto location = std::uint64_t(file->GetLocation());
                std::uint64_t at = location - origin;
                for (std::uint64_t left = file->GetSize(); left > 0;) {
                    const std::uint64_t length = std::min(left, longest);
                    node->AddExtent(dataPart, at, length);
                    at += length / w.GetBlockSize();
                    left -= length;
                }
                lowest = std::min(lowest, std::int64_t(location));
                highest = std::max(highest, std::int64_t(location + node->GetBlockCount()));
                w.ParkEntry(*node);
                ++files;
            }
            progress_ = std::min(progress_ + progressStep_ * files, 100.0);
            if (status_)
                status_->SetProgress(4, std::int32_t(progress_));
        }
        if (descriptorCopyLength_ > 0) {
            lowest = std::min(lowest, descriptorCopyStart_);
            highest = std::max(highest, descriptorCopyStart_ + descriptorCopyLength_);
        }
        if (discInfoLocation_ > 0) {
            lowest = std::min(lowest, discInfoLocation_);
            highest = std::max(highest, discInfoLocation_ + discInfoSectors_);
        }
        if (revision >= 0x200 && alignment_ > 1)
            lowest -= lowest % std::int64_t(alignment_);
        w.SetPartitionStart(std::uint64_t(lowest));
        w.SetPartitionEnd(std::uint64_t(highest));
        w.WriteVolumeStructures();
    } catch (const fs::CException&) {
        return false;
    }

    // The UDF structures become the volume's sectors: the runs reserved for them, then every
    // gap left, up to the end of what the UDF side used.
    fs::IBlockBuffer* store = udfRoot_->GetBuffer();
    auto streamOver = [&](std::uint64_t first, std::uint64_t count) {
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(new CBlockBufferStream(store, first, count, status_.get()));
        return Ref<IReadStream>::adopt(manager_->CreateBlock2NormalReadStream(blocks.get(), 256, status_.get()));
    };
    for (std::int32_t i = 0; i < allocator_->GetAllocationCount(); ++i) {
        if (!allocator_->IsReservation(i))
            continue;
        const std::int32_t start = allocator_->GetAllocationStart(i);
        Ref<IReadStream> item = streamOver(std::uint64_t(start), std::uint64_t(allocator_->GetAllocationLength(i)));
        if (!item || !allocator_->SetItem(item.get(), start))
            return false;
    }
    while (allocator_->GetFreeExtentCount() > 0) {
        const std::int32_t start = allocator_->GetFreeExtentStart(0);
        std::int32_t length = allocator_->GetFreeExtentLength(0);
        const bool openEnded = length < 0;
        if (openEnded) {
            const std::uint64_t end = store->FindEnd(fs::block_state::Used);
            if (end == fs::kNoBlock || end <= std::uint64_t(start))
                break;
            length = std::int32_t(end - std::uint64_t(start));
        }
        Ref<IReadStream> item = streamOver(std::uint64_t(start), std::uint64_t(length));
        if (!item || !allocator_->AllocateAt(item.get(), start, CSectorSpaceAllocator::FileData))
            return false;
        if (openEnded)
            break;
    }
    return true;
}

} // namespace orbx
