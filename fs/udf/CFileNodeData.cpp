// The data stream of a UDF writer node: reading, writing, seeking and resizing over the
// extents that its allocation descriptors name, or over the bytes embedded in its entry.
#include "fs/udf/CFileNode.h"

#include "fs/CFilesystemCorrupt.h"
#include "fs/CNotEnoughSpace.h"
#include "fs/udf/CPartitionSourceSet.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace fs::udf {

namespace {

constexpr std::uint32_t kIcbFlags = 34, kInformationLength = 56, kAedHeader = 24, kAedLength = 20;
constexpr std::uint64_t kLongestData = std::uint64_t(1) << 30;

std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }
void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

IBlockBuffer* CFileNode::storeOf(std::int32_t partition) const
{
    CLayoutRegion* region = writer_->GetPartitionRegion(partition);
    if (!region)
        throw CFilesystemCorrupt();
    return region->GetBuffer();
}

// The data extents in chain order: the entry's descriptors, then each continuation block's,
// continuation descriptors left out, up to the first empty one.
std::vector<CFileNode::DataExtent> CFileNode::dataExtents() const
{
    std::vector<DataExtent> out;
    const std::size_t d = descriptorSize();
    if (!entry_ || (d != 8 && d != 16))
        return out;
    std::vector<std::pair<std::uint8_t*, std::uint32_t>> windows = {
        {entry_ + layout_.fixedPart + GetExtendedAttributesLength(), GetDescriptorLength()}};
    for (std::uint8_t* aed : aedBlocks_)
        windows.push_back({aed + kAedHeader, le32(aed + kAedLength)});
    for (const auto& [area, length] : windows)
        for (std::uint32_t k = 0; k + d <= length; k += std::uint32_t(d)) {
            std::uint8_t* desc = area + k;
            const std::uint32_t word = le32(desc);
            if (word >> 30 == 3)
                continue;
            if ((word & 0x3FFFFFFFu) == 0)
                return out;
            const std::int32_t partition = d == 16 ? std::int32_t(desc[8] | desc[9] << 8) : partition_;
            out.push_back({partition, le32(desc + 4), word & 0x3FFFFFFFu, desc});
        }
    return out;
}

void CFileNode::Seek(std::int64_t offset, int origin)
{
    const std::int64_t base = origin == 0 ? 0 : origin == 1 ? std::int64_t(position_) : std::int64_t(GetInformationLength());
    const std::int64_t target = base + offset;
    if (target < 0 || std::uint64_t(target) > GetInformationLength())
        throw CException();
    position_ = std::uint64_t(target);
}

// Steps from the position through the data extents in runs that are either whole blocks or
// the part of one block; `run` moves each, and the walk advances the position by what it moved.
template <class Run>
std::uint64_t CFileNode::walkRuns(std::uint64_t n, Run&& run)
{
    std::uint64_t done = 0, start = 0;
    for (const DataExtent& e : dataExtents()) {
        if (done == n)
            break;
        const std::uint64_t end = start + e.length;
        if (position_ < end) {
            IBlockBuffer* store = storeOf(e.partition);
            while (done < n && position_ < end) {
                const std::uint64_t inExtent = position_ - start;
                const std::uint64_t block = e.block + inExtent / blockSize_;
                const std::uint64_t r = inExtent % blockSize_;
                const std::uint64_t left = std::min(n - done, end - position_);
                const std::uint64_t c =
                    (r == 0 && left >= blockSize_) ? left / blockSize_ * blockSize_ : std::min(left, blockSize_ - r);
                run(store, block, r, c, done);
                done += c;
                position_ += c;
            }
        }
        start = end;
    }
    return done;
}

std::uint64_t CFileNode::readAtPosition(std::uint8_t* out, std::uint64_t n)
{
    const std::uint64_t size = GetInformationLength();
    n = std::min(n, size - std::min(size, position_));
    if (n == 0)
        return 0;
    if (GetAllocationType() == 3) {
        std::memcpy(out, entry_ + layout_.fixedPart + GetExtendedAttributesLength() + position_, std::size_t(n));
        position_ += n;
        return n;
    }
    std::uint8_t* scratch = writer_->GetThreadBlockBuffer();
    const std::uint64_t done =
        walkRuns(n, [&](IBlockBuffer* store, std::uint64_t block, std::uint64_t r, std::uint64_t c, std::uint64_t at) {
            if (r == 0 && c >= blockSize_) {
                store->ReadBlocks(block, out + at, c / blockSize_);
            } else {
                store->ReadBlocks(block, scratch, 1);
                std::memcpy(out + at, scratch + r, std::size_t(c));
            }
        });
    if (done < n)
        throw CFilesystemCorrupt();
    return done;
}

void CFileNode::writeAtPosition(const std::uint8_t* data, std::uint64_t n)
{
    if (n == 0)
        return;
    if (position_ + n > GetInformationLength())
        SetSize(position_ + n);
    if (GetAllocationType() == 3) {
        std::memcpy(entry_ + layout_.fixedPart + GetExtendedAttributesLength() + position_, data, std::size_t(n));
        position_ += n;
        return;
    }
    std::uint8_t* scratch = writer_->GetThreadBlockBuffer();
    const std::uint64_t done =
        walkRuns(n, [&](IBlockBuffer* store, std::uint64_t block, std::uint64_t r, std::uint64_t c, std::uint64_t at) {
            if (r == 0 && c >= blockSize_) {
                store->WriteBlocks(block, data + at, c / blockSize_);
            } else {
                store->ReadBlocks(block, scratch, 1);
                std::memcpy(scratch + r, data + at, std::size_t(c));
                store->WriteBlocks(block, scratch, 1);
            }
        });
    if (done < n)
        throw CFilesystemCorrupt();
}

std::uint64_t CFileNode::Read(void* buffer, std::uint64_t length)
{
    FlushPendingBlock();
    return readAtPosition(static_cast<std::uint8_t*>(buffer), length);
}

void CFileNode::WriteDirect(const void* data, std::uint64_t length)
{
    FlushPendingBlock();
    writeAtPosition(static_cast<const std::uint8_t*>(data), length);
}

void CFileNode::Write(const void* data, std::uint64_t length)
{
    if (length == 0)
        return;
    if (position_ + length > GetInformationLength())
        SetSize(position_ + length);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        const std::uint64_t b = position_ - position_ % blockSize_, r = position_ - b;
        if (pendingPosition_ >= 0 && std::uint64_t(pendingPosition_) != b)
            FlushPendingBlock();
        if (GetAllocationType() == 3) {
            writeAtPosition(bytes, length);
            return;
        }
        if (pending_.empty())
            pending_.resize(std::size_t(blockSize_));
        if (pendingPosition_ < 0) {
            pendingPosition_ = std::int64_t(b);
            if (r == 0 && length >= blockSize_) {
                pendingLength_ = blockSize_;
            } else {
                const std::uint64_t at = position_;
                position_ = b;
                pendingLength_ = readAtPosition(pending_.data(), blockSize_);
                position_ = at;
            }
        }
        const std::uint64_t c = std::min(length, blockSize_ - r);
        std::memcpy(pending_.data() + r, bytes, std::size_t(c));
        pendingLength_ = std::max(pendingLength_, r + c);
        bytes += c;
        length -= c;
        position_ += c;
    }
}

void CFileNode::FlushPendingBlock()
{
    if (pendingPosition_ < 0)
        return;
    const std::uint64_t at = position_;
    position_ = std::uint64_t(pendingPosition_);
    pendingPosition_ = -1;
    writeAtPosition(pending_.data(), pendingLength_);
    position_ = at;
}

void CFileNode::SetAllocationType(std::uint32_t type)
{
    FlushPendingBlock();
    if (type != GetAllocationType()) {
        put16(kIcbFlags, std::uint16_t((entry_[kIcbFlags] | entry_[kIcbFlags + 1] << 8) & ~7u) | std::uint16_t(type & 7));
        put32(layout_.lengthOfDescriptors, 0);
        put64(kInformationLength, 0);
    }
    position_ = 0;
}

void CFileNode::SetEmbeddedData(const void* data, std::uint64_t length)
{
    if (length > GetFreeEntryBytes())
        throw CNotEnoughSpace();
    SetAllocationType(3);
    std::memcpy(entry_ + layout_.fixedPart + GetExtendedAttributesLength(), data, std::size_t(length));
    put32(layout_.lengthOfDescriptors, std::uint32_t(length));
}

void CFileNode::ClearAllocation()
{
    entry_ = nullptr;
    pending_.clear();
    pendingPosition_ = -1;
    pendingLength_ = 0;
    aedBlocks_.clear();
    aedLocations_.clear();
    aedMarks_.clear();
}

void CFileNode::SetSize(std::uint64_t n)
{
    const std::uint64_t s = blockSize_;
    if (GetAllocationType() == 3) {
        if (n <= GetFreeEntryBytes()) {
            put32(layout_.lengthOfDescriptors, std::uint32_t(n));
            put64(kInformationLength, n);
            return;
        }
        const std::uint64_t at = position_;
        std::unique_ptr<CEnumExtentsVector> extents(writer_->AllocateFileExtents(partition_, n));
        const std::uint8_t* area = entry_ + layout_.fixedPart + GetExtendedAttributesLength();
        const std::vector<std::uint8_t> saved(area, area + std::min<std::uint64_t>(GetDescriptorLength(), GetInformationLength()));
        SetAllocationType(0);
        AddExtents(*extents);
        put64(kInformationLength, n);
        position_ = 0;
        Write(saved.data(), saved.size());
        position_ = std::min(at, n);
        return;
    }
    const std::uint64_t oldBlocks = GetBlockCount();
    const std::uint64_t newBlocks = n / s + (n % s ? 1 : 0);
    if (newBlocks > oldBlocks) {
        FlushPendingBlock();
        std::unique_ptr<CEnumExtentsVector> extents(writer_->AllocateFileExtents(partition_, (newBlocks - oldBlocks) * s));
        AddExtents(*extents);
    } else if (newBlocks < oldBlocks) {
        FlushPendingBlock();
        freeFromEnd(oldBlocks - newBlocks);
    }
    put64(kInformationLength, n);
    if (n % s) {
        std::vector<DataExtent> extents = dataExtents();
        if (!extents.empty()) {
            std::uint8_t* last = extents.back().descriptor;
            const std::uint64_t length = le32(last) & 0x3FFFFFFFu;
            const std::uint64_t blocks = length / s + (length % s ? 1 : 0);
            setLe32(last, (le32(last) & ~0x3FFFFFFFu) | std::uint32_t((blocks - 1) * s + n % s));
        }
    }
    position_ = std::min(position_, n);
}

// Frees blocks from the end of the data; a continuation block whose last descriptor goes is
// freed with it, and its continuation descriptor with it.
void CFileNode::freeFromEnd(std::uint64_t blocks)
{
    const std::size_t d = descriptorSize();
    std::uint8_t* entryArea = entry_ + layout_.fixedPart + GetExtendedAttributesLength();
    while (blocks > 0) {
        const bool inAed = !aedBlocks_.empty();
        std::uint8_t* area = inAed ? aedBlocks_.back() + kAedHeader : entryArea;
        std::uint8_t* lengthField = inAed ? aedBlocks_.back() + kAedLength : entry_ + layout_.lengthOfDescriptors;
        std::uint32_t used = le32(lengthField);
        // Empty descriptors at the end are passed over.
        while (used >= d && le32(area + used - d) == 0 && le32(area + used - d + 4) == 0)
            used -= std::uint32_t(d);
        if (used < d) {
            if (!inAed)
                return;
            // An emptied continuation block goes, and the descriptor that pointed at it.
            const auto [p, b] = aedLocations_.back();
            storeOf(p)->ReleaseBlocks(b, 1);
            aedBlocks_.pop_back();
            aedLocations_.pop_back();
            aedMarks_.pop_back();
            std::uint8_t* holder = aedBlocks_.empty() ? entryArea : aedBlocks_.back() + kAedHeader;
            std::uint8_t* holderLength = aedBlocks_.empty() ? entry_ + layout_.lengthOfDescriptors
                                                            : aedBlocks_.back() + kAedLength;
            const std::uint32_t holderUsed = le32(holderLength);
            if (holderUsed < d)
                throw CFilesystemCorrupt();
            std::memset(holder + holderUsed - d, 0, d);
            setLe32(holderLength, std::uint32_t(holderUsed - d));
            continue;
        }
        std::uint8_t* desc = area + used - d;
        if (le32(desc) >> 30 == 3)
            throw CFilesystemCorrupt();
        const std::uint64_t length = le32(desc) & 0x3FFFFFFFu;
        const std::uint64_t have = length / blockSize_ + (length % blockSize_ ? 1 : 0);
        const std::int32_t partition = d == 16 ? std::int32_t(desc[8] | desc[9] << 8) : partition_;
        const std::uint64_t first = le32(desc + 4);
        if (blocks < have) {
            storeOf(partition)->ReleaseBlocks(first + have - blocks, blocks);
            setLe32(desc, (le32(desc) & ~0x3FFFFFFFu) | std::uint32_t((have - blocks) * blockSize_));
            return;
        }
        storeOf(partition)->ReleaseBlocks(first, have);
        blocks -= have;
        std::memset(desc, 0, d);
        setLe32(lengthField, used - std::uint32_t(d));
    }
    // Blocks all freed: a continuation block left without descriptors goes too.
    while (!aedBlocks_.empty() && le32(aedBlocks_.back() + kAedLength) == 0) {
        const auto [p, b] = aedLocations_.back();
        storeOf(p)->ReleaseBlocks(b, 1);
        aedBlocks_.pop_back();
        aedLocations_.pop_back();
        aedMarks_.pop_back();
        std::uint8_t* holder = aedBlocks_.empty() ? entryArea : aedBlocks_.back() + kAedHeader;
        std::uint8_t* holderLength = aedBlocks_.empty() ? entry_ + layout_.lengthOfDescriptors
                                                        : aedBlocks_.back() + kAedLength;
        const std::uint32_t holderUsed = le32(holderLength);
        if (holderUsed >= d) {
            std::memset(holder + holderUsed - d, 0, d);
            setLe32(holderLength, std::uint32_t(holderUsed - d));
        }
    }
}

std::vector<std::uint8_t> CFileNode::ReadData(CPartitionSourceSet& sources) const
{
    const std::uint64_t size = GetInformationLength();
    if (size > kLongestData)
        throw CFilesystemCorrupt();
    std::unique_ptr<CEnumAllocationDescriptors, void (*)(CEnumAllocationDescriptors*)> extents(
        EnumAllocationDescriptors(&sources), [](CEnumAllocationDescriptors* e) { e->Release(); });
    if (!extents || !extents->HasCurrent())
        throw CFilesystemCorrupt();
    // The extents must hold the whole length before a buffer of that length is taken: a
    // length field alone never sizes an allocation, and a file shorter than its length is
    // damage, not a shorter file.
    std::uint64_t held = 0;
    for (; extents->HasCurrent() && held < size; extents->MoveNext())
        held += extents->LengthBytes();
    if (held < size)
        throw CFilesystemCorrupt();
    extents->Reset();
    std::vector<std::uint8_t> data(std::size_t(GetBlockCount() * blockSize_));
    std::uint64_t at = 0;
    for (; extents->HasCurrent(); extents->MoveNext()) {
        const std::uint64_t length = extents->LengthBytes();
        const std::uint64_t offset = extents->OffsetInBlock();
        // Embedded data is in the entry itself.
        if (GetAllocationType() == 3) {
            if (length > data.size())
                throw CFilesystemCorrupt();
            std::memcpy(data.data(), entry_ + offset, std::size_t(length));
            at = length;
            continue;
        }
        IBlockSource* source = sources.GetSource(extents->PartitionOf());
        const std::uint64_t blocks = extents->BlockCount();
        if (!source || blocks > (data.size() - at) / blockSize_ || length > data.size() - at)
            throw CFilesystemCorrupt();
        source->ReadBlocks(extents->LocationOf(), data.data() + at, blocks);
        at += length;
    }
    data.resize(std::size_t(std::min<std::uint64_t>(at, size)));
    return data;
}

} // namespace fs::udf
