#include "fs/udf/CDirectoryNode.h"

#include "fs/CNotEnoughSpace.h"
#include "fs/CUnsupported.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fs::udf {

namespace {

constexpr std::uint32_t kIcbFlags = 34, kFileType = 27, kLinkCount = 48, kInformationLength = 56;
constexpr std::uint8_t kMarker = 0xE0;

std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }
void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

std::uint32_t CDirectoryNode::Open(std::int32_t partition, std::uint64_t location, std::uint32_t flags)
{
    committed_ = false;
    children_.clear();
    const std::uint32_t used = CFileNode::Open(partition, location, flags);
    if (used & Create) {
        children_.push_back(MakeParentFid({blockSize_, std::uint32_t(location), std::uint16_t(partition), 0},
                                          writer_->GetDescriptorVersion(), writer_->GetTagSerialNumber()));
        put16(kIcbFlags, (used & Embedded) ? 3 : 0);
    }
    return used;
}

std::size_t CDirectoryNode::addChild(const wchar_t* name, std::uint8_t characteristics, std::int32_t partition,
                                     std::uint64_t block, std::uint64_t uniqueId, int compression,
                                     std::uint8_t icbFinal)
{
    Fid fid = MakeChildFid(name, compression, std::uint8_t(characteristics | (icbFinal & 7) << 5),
                           {blockSize_, std::uint32_t(block), std::uint16_t(partition), std::uint32_t(uniqueId)},
                           writer_->GetDescriptorVersion(), writer_->GetTagSerialNumber());
    children_.push_back(std::move(fid));
    return children_.size() - 1;
}

std::size_t CDirectoryNode::AddDirectoryFid(const wchar_t* name, std::int32_t partition, std::uint64_t block,
                                            std::uint64_t uniqueId, int compression, std::uint8_t icbFinal)
{
    const std::size_t index = addChild(name, kFidDirectory, partition, block, uniqueId, compression, icbFinal);
    if (entry_)
        put16(kLinkCount, std::uint16_t(GetFileLinkCount() + 1));
    ++writer_->directoryCount;
    return index;
}

std::size_t CDirectoryNode::AddFileFid(const wchar_t* name, std::int32_t partition, std::uint64_t block,
                                       std::uint64_t uniqueId, int compression, std::uint8_t icbFinal)
{
    const std::size_t index = addChild(name, kFidFile, partition, block, uniqueId, compression, icbFinal);
    ++writer_->fileCount;
    return index;
}

void CDirectoryNode::SetParentLocation(std::int32_t partition, std::uint64_t block, std::uint32_t uniqueId)
{
    if (children_.empty())
        return;
    Fid& parent = children_[0];
    setLe32(parent.data() + 20, std::uint32_t(blockSize_ & 0x3FFFFFFFu));
    setLe32(parent.data() + 24, std::uint32_t(block));
    parent[28] = std::uint8_t(partition);
    parent[29] = std::uint8_t(partition >> 8);
    parent[30] = parent[31] = 0;
    setLe32(parent.data() + 32, uniqueId);
}

void CDirectoryNode::SortChildren()
{
    std::stable_sort(children_.begin(), children_.end(), FidBefore);
}

std::wstring CDirectoryNode::GetChildName(std::size_t i) const
{
    const Fid& f = children_[i];
    const std::size_t length = f[19];
    const std::uint8_t* id = f.data() + 38 + (f[36] | f[37] << 8);
    std::wstring name;
    if (length == 0)
        return name;
    if (id[0] == 16)
        for (std::size_t k = 1; k + 1 < length; k += 2)
            name.push_back(wchar_t(id[k] << 8 | id[k + 1]));
    else
        for (std::size_t k = 1; k < length; ++k)
            name.push_back(wchar_t(id[k]));
    return name;
}

// The packed FIDs become the directory's data: inside the entry when it is embedded, else in
// extents of its partition taken first fit.
void CDirectoryNode::writeData(const std::vector<std::uint8_t>& data)
{
    const std::uint32_t areaStart = layout_.fixedPart + GetExtendedAttributesLength();
    if (GetAllocationType() == 3) {
        if (data.size() > GetFreeEntryBytes())
            throw CNotEnoughSpace();
        std::memcpy(entry_ + areaStart, data.data(), data.size());
        put32(layout_.lengthOfDescriptors, std::uint32_t(data.size()));
        put64(kInformationLength, data.size());
        return;
    }
    std::unique_ptr<CEnumExtentsVector> extents(writer_->AllocateFileExtents(partition_, data.size()));
    IBlockBuffer* store = entryRegion()->GetBuffer();
    std::size_t at = 0;
    for (const auto& e : extents->Extents()) {
        store->MaterializeBlocks(e.location, e.blockCount);
        for (std::uint64_t k = 0; k < e.blockCount && at < data.size(); ++k) {
            auto* block = static_cast<std::uint8_t*>(store->GetBlockPointer(e.location + k));
            if (!block)
                throw CNotEnoughSpace();
            const std::size_t n = std::min<std::size_t>(std::size_t(blockSize_), data.size() - at);
            std::memcpy(block, data.data() + at, n);
            at += n;
        }
    }
    AddExtents(*extents);
}

void CDirectoryNode::Commit()
{
    if (committed_ || !entry_)
        return;
    committed_ = true;
    SortChildren();
    PackFids(children_, blockSize_, writer_->GetImplementationEntity());
    std::vector<std::uint8_t> data;
    for (const Fid& f : children_)
        data.insert(data.end(), f.begin(), f.end());
    writeData(data);
    CLayoutRegion* region = entryRegion();
    if (GetAllocationType() == 3) {
        writer_->AddCompletion(region, location_, GetDescriptorLength(),
                               layout_.fixedPart + GetExtendedAttributesLength(), &CompleteFids);
    } else {
        std::unique_ptr<CEnumAllocationDescriptors, void (*)(CEnumAllocationDescriptors*)> extents(
            EnumAllocationDescriptors(nullptr), [](CEnumAllocationDescriptors* e) { e->Release(); });
        // The data's descriptors, read before any continuation would be needed: a directory
        // written here has all its descriptors in its entry or in blocks this node made.
        for (; extents && extents->HasCurrent(); extents->MoveNext())
            writer_->AddCompletion(region, extents->LocationOf(), extents->LengthBytes(), 0, &CompleteFids);
    }
    CFileNode::Commit();
    entry_[kFileType] = 4;
}

void CDirectoryNode::CompleteFids(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                                  std::uint32_t offset)
{
    auto* w = static_cast<UdfVolumeWriter*>(writer);
    IBlockBuffer* store = region->GetBuffer();
    const std::uint64_t size = store->GetBlockSize();
    std::int32_t index = -1;
    for (std::int32_t k = 2; k >= 0 && index < 0; --k)
        if (w->GetPartitionRegion(k) == region)
            index = k;
    std::uint64_t position = offset;
    while (length > 0) {
        if (position >= size) {
            ++block;
            position = 0;
        }
        auto* bytes = static_cast<std::uint8_t*>(store->GetBlockPointer(block));
        if (!bytes)
            return;
        std::uint8_t* fid = bytes + position;
        const std::size_t fidSize = FidSize(fid, std::size_t(size - position));
        if (fidSize == 0 || fidSize > size - position || fidSize > length)
            return;
        if (fid[18] & kMarker) {
            fid[18] &= std::uint8_t(~kMarker);
        } else {
            const auto address = w->ToLogicalAddress(std::int32_t(fid[28] | fid[29] << 8), le32(fid + 24));
            setLe32(fid + 24, std::uint32_t(address.block));
            fid[28] = std::uint8_t(address.reference);
            fid[29] = std::uint8_t(address.reference >> 8);
        }
        UdfVolumeWriter::FinishDescriptorTag(region, block, 0, writer, std::uint32_t(position));
        position += fidSize;
        length -= fidSize;
    }
}

} // namespace fs::udf

namespace fs::udf {

void CDirectoryNode::SetChildLocation(std::size_t i, std::int32_t partition, std::uint64_t block)
{
    Fid& f = children_.at(i);
    setLe32(f.data() + 24, std::uint32_t(block));
    f[28] = std::uint8_t(partition);
    f[29] = std::uint8_t(partition >> 8);
}

void CDirectoryNode::SetChildName(std::size_t i, const wchar_t* name, int compression)
{
    const std::uint64_t length = EncodeDString(name, compression, nullptr, kNoField);
    if (length > 255)
        throw CUnsupported();
    Fid resized = ResizeFid(children_.at(i), int(length), -1);
    EncodeDString(name, compression, resized.data() + 38 + (resized[36] | resized[37] << 8), kNoField);
    children_[i] = std::move(resized);
}

void CDirectoryNode::SetChildVersion(std::size_t i, std::uint16_t version)
{
    Fid& f = children_.at(i);
    f[16] = std::uint8_t(version);
    f[17] = std::uint8_t(version >> 8);
}

void CDirectoryNode::Close()
{
    Commit();
    ClearAllocation();
    children_.clear();
}

} // namespace fs::udf
