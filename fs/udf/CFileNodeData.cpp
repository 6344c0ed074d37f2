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

// Byte positions within the entry: the low three bits of the 16-bit word at 34 hold the allocation
// type, and the 64-bit word at 56 holds the data length.
constexpr std::uint32_t kIcbFlags = 34, kInformationLength = 56, kAedHeader = 24, kAedLength = 20;
// The most that ReadData takes into memory at once, 1 GiB; a longer data length throws before a
// buffer is made.
constexpr std::uint64_t kLongestData = std::uint64_t(1) << 30;

// The top byte is widened before its shift, because shifting it by 24 as an int could run into the
// sign bit.
std::uint32_t le32(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24; }
void setLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

// Partition numbers come from the descriptors, so a number without a region is treated as damage
// to the volume and throws.
IBlockBuffer* CFileNode::storeOf(std::int32_t partition) const
{
    CLayoutRegion* region = writer_->GetPartitionRegion(partition);
    if (!region)
        throw CFilesystemCorrupt();
    return region->GetBuffer();
}

// Makes cursor_ and offset_ usable before a walk or a transfer. It works from position_, so it
// must run while position_ still holds the old place.
void CFileNode::settleCursor()
{
    // The entry's kind was set behind the stream's back (a directory sets its own after
    // Open): the descriptors are of another size, and the cursor starts over.
    if (cursor_.Kind() != GetAllocationType()) {
        cursor_.InitCursor();
        offset_ = 0;
        // With offset_ at 0 on the first descriptor, walking the whole of position_ finds the same
        // byte again under the new descriptor size.
        walkForward(position_);
        return;
    }
    cursor_.LoadCursorWindow();
    if (cursor_.CurrentIsContinuation())
        cursor_.CursorStepForward();
}

// Adds d to the offset and carries it over the descriptors. From offset 1000 in an extent of 4096
// bytes, a d of 5000 gives 6000, which becomes 1904 in the next extent. With d = 0 it only moves a
// place at an extent's end to the start of the following one.
void CFileNode::walkForward(std::uint64_t d)
{
    offset_ += d;
    for (;;) {
        const std::uint64_t length = cursor_.CurrentLength();
        // When there is no further descriptor, offset_ stays at or past the last length. That is
        // how the end of the data is represented, and walkRuns stops on it.
        if (offset_ < length || !cursor_.CursorStepForward())
            return;
        offset_ -= length;
    }
}

// The reverse of walkForward: from offset 1904, a d of 5000 uses up 1904, enters the previous
// 4096-byte extent at its end and takes the other 3096, giving 1000. A d equal to offset_ stays on
// the same descriptor at offset 0.
void CFileNode::walkBackward(std::uint64_t d)
{
    while (d > offset_) {
        d -= offset_;
        do {
            // Continuation descriptors are passed over because their length is not file data;
            // counting it would shift the position. Running out of descriptors means that their
            // lengths do not add up to the position.
            if (!cursor_.CursorStepBack())
                throw CFilesystemCorrupt();
        } while (cursor_.CurrentIsContinuation() || cursor_.CurrentIsEmpty());
        offset_ = cursor_.CurrentLength();
    }
    offset_ -= d;
}

// Moves to a byte by the shortest of three walks: on from the position, back from it, or on from
// the first descriptor. From position 100, target 30 restarts at the front (30 against 70), while
// target 80 walks back 20. Embedded data and a node without an entry have no descriptors to walk,
// so just the position is kept.
void CFileNode::placeCursor(std::uint64_t target)
{
    if (GetAllocationType() == 3 || !entry_) {
        position_ = target;
        return;
    }
    settleCursor();
    if (target >= position_) {
        walkForward(target - position_);
    } else if (target < position_ - target) {
        cursor_.CursorToFirst();
        offset_ = 0;
        walkForward(target);
    } else {
        walkBackward(position_ - target);
    }
    // Set last, since settleCursor and the distances above need the old position.
    position_ = target;
}

// Origin 0 counts from the start, 1 from the position, and other values from the end. The target
// may equal the data length but not pass it. A pending block is not written here: it keeps its own
// place in pendingPosition_.
void CFileNode::Seek(std::int64_t offset, int origin)
{
    const std::int64_t base = origin == 0 ? 0 : origin == 1 ? std::int64_t(position_) : std::int64_t(GetInformationLength());
    const std::int64_t target = base + offset;
    if (target < 0 || std::uint64_t(target) > GetInformationLength())
        throw CException();
    // For a length of 10000 and a position of 2000, seeking to 9500 from the end compares 500 back
    // from the end with 9500 from the start and 7500 from the position, so the walk begins at the
    // end.
    const std::uint64_t to = std::uint64_t(target), back = GetInformationLength() - to;
    const std::uint64_t here = to > position_ ? to - position_ : position_ - to;
    // Nearer the end than the start and the position: walked back from the last descriptor,
    // which ends where the data ends.
    if (origin == 2 && back < to && back < here && GetAllocationType() != 3 && entry_) {
        settleCursor();
        if (cursor_.CursorToLastUsed()) {
            offset_ = cursor_.CurrentLength();
            walkBackward(back);
            position_ = to;
            return;
        }
    }
    placeCursor(to);
}

// Steps from the position through the data extents in runs that are either whole blocks or
// the part of one block; `run` moves each, and the walk advances the position and the cursor
// by what it moved.
template <class Run>
std::uint64_t CFileNode::walkRuns(std::uint64_t n, Run&& run)
{
    settleCursor();
    std::uint64_t done = 0;
    while (done < n) {
        // The last run may have ended exactly at an extent's end; this moves on to the next extent
        // before its length is read.
        walkForward(0);
        const std::uint64_t length = cursor_.CurrentLength();
        // The descriptors ran out before n bytes were moved. The short count goes back to the
        // callers, which throw on it.
        if (offset_ >= length)
            break;
        const CAllocationCursor::Extent extent = cursor_.CurrentExtent();
        IBlockBuffer* store = storeOf(extent.partition);
        const std::uint64_t block = extent.block + offset_ / blockSize_;
        const std::uint64_t r = offset_ % blockSize_;
        const std::uint64_t left = std::min(n - done, length - offset_);
        // With 2048-byte blocks, 10000 bytes from offset 1000 of a large extent go as 1048 bytes
        // to the block's end, then 8192 bytes as four whole blocks, then 760 bytes of the last
        // block.
        const std::uint64_t c =
            (r == 0 && left >= blockSize_) ? left / blockSize_ * blockSize_ : std::min(left, blockSize_ - r);
        run(store, block, r, c, done);
        done += c;
        position_ += c;
        offset_ += c;
    }
    return done;
}

std::uint64_t CFileNode::readAtPosition(std::uint8_t* out, std::uint64_t n)
{
    const std::uint64_t size = GetInformationLength();
    // Cuts the request to what is left of the data. The inner min keeps the subtraction from
    // wrapping when the position lies past the end, which then reads as 0 bytes.
    n = std::min(n, size - std::min(size, position_));
    if (n == 0)
        return 0;
    if (GetAllocationType() == 3) {
        // Embedded data lies where the descriptors would otherwise be, after the fixed part and
        // the extended attributes.
        std::memcpy(out, entry_ + layout_.fixedPart + GetExtendedAttributesLength() + position_, std::size_t(n));
        position_ += n;
        return n;
    }
    std::uint8_t* scratch = writer_->GetThreadBlockBuffer();
    const std::uint64_t done =
        walkRuns(n, [&](IBlockBuffer* store, std::uint64_t block, std::uint64_t r, std::uint64_t c, std::uint64_t at) {
            if (r == 0 && c >= blockSize_) {
                // Whole blocks go straight into the caller's buffer; only parts of a block pass
                // through scratch.
                store->ReadBlocks(block, out + at, c / blockSize_);
            } else {
                store->ReadBlocks(block, scratch, 1);
                std::memcpy(out + at, scratch + r, std::size_t(c));
            }
        });
    // The data length promised these bytes, so extents that end sooner contradict it.
    if (done < n)
        throw CFilesystemCorrupt();
    return done;
}

void CFileNode::writeAtPosition(const std::uint8_t* data, std::uint64_t n)
{
    if (n == 0)
        return;
    // Growing comes before the test of the allocation type, because SetSize may move embedded data
    // out into extents and so change which branch applies.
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
                // The block is read before it is written so that its bytes outside the run
                // survive.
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
    // Bytes still held in pending_ must reach the store first, or the read would return what was
    // there before them.
    FlushPendingBlock();
    return readAtPosition(static_cast<std::uint8_t*>(buffer), length);
}

void CFileNode::WriteDirect(const void* data, std::uint64_t length)
{
    // A block left pending would be written later and put its older bytes over the ones written
    // here.
    FlushPendingBlock();
    writeAtPosition(static_cast<const std::uint8_t*>(data), length);
}

// Collects small writes in a buffer of one block. The buffer goes out when a write touches another
// block, or when a method that needs the stored data calls FlushPendingBlock.
void CFileNode::Write(const void* data, std::uint64_t length)
{
    if (length == 0)
        return;
    if (position_ + length > GetInformationLength())
        SetSize(position_ + length);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        // b is the start of the block that holds the position and r the place within it: at 5000
        // with 2048-byte blocks, b is 4096 and r is 904.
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
            // A block about to be overwritten completely need not be read first.
            if (r == 0 && length >= blockSize_) {
                pendingLength_ = blockSize_;
            } else {
                // Otherwise the block's present bytes are loaded, so that the flush puts back
                // those this write does not touch. The read stops at the data length, which may
                // leave pendingLength_ below a full block. It also moves the position, hence the
                // return to `at`.
                const std::uint64_t at = position_;
                placeCursor(b);
                pendingLength_ = readAtPosition(pending_.data(), blockSize_);
                placeCursor(at);
            }
        }
        const std::uint64_t c = std::min(length, blockSize_ - r);
        std::memcpy(pending_.data() + r, bytes, std::size_t(c));
        pendingLength_ = std::max(pendingLength_, r + c);
        bytes += c;
        length -= c;
        placeCursor(position_ + c);
    }
}

void CFileNode::FlushPendingBlock()
{
    if (pendingPosition_ < 0)
        return;
    const std::uint64_t at = position_;
    placeCursor(std::uint64_t(pendingPosition_));
    // Cleared before the write, because a write that grows the data goes through SetSize, which
    // may call back here; the block would otherwise be flushed again from within its own flush.
    pendingPosition_ = -1;
    writeAtPosition(pending_.data(), pendingLength_);
    placeCursor(at);
}

void CFileNode::SetAllocationType(std::uint32_t type)
{
    // Done while the old descriptors still tell where the pending block belongs.
    FlushPendingBlock();
    if (type != GetAllocationType()) {
        // Replaces just the low three bits: flags 0x0233 with type 0 become 0x0230. The two
        // lengths are then zeroed, since the bytes in the area mean something else under the new
        // type.
        put16(kIcbFlags, std::uint16_t((entry_[kIcbFlags] | entry_[kIcbFlags + 1] << 8) & ~7u) | std::uint16_t(type & 7));
        put32(layout_.lengthOfDescriptors, 0);
        put64(kInformationLength, 0);
    }
    // The stream goes back to its start even when the type stays the same, so a caller that needs
    // the position saves it beforehand.
    cursor_.InitCursor();
    offset_ = 0;
    position_ = 0;
}

void CFileNode::SetEmbeddedData(const void* data, std::uint64_t length)
{
    // Checked before the first change, so a refusal leaves the entry and its data as they were.
    if (length > GetFreeEntryBytes())
        throw CNotEnoughSpace();
    SetAllocationType(3);
    std::memcpy(entry_ + layout_.fixedPart + GetExtendedAttributesLength(), data, std::size_t(length));
    put32(layout_.lengthOfDescriptors, std::uint32_t(length));
}

void CFileNode::ClearAllocation()
{
    // Pending bytes are dropped here, not written. position_ is kept, and while entry_ is null
    // placeCursor does no more than record a position.
    entry_ = nullptr;
    pending_.clear();
    pendingPosition_ = -1;
    pendingLength_ = 0;
    aedBlocks_.clear();
    aedLocations_.clear();
    aedMarks_.clear();
    cursor_.InitCursor();
    offset_ = 0;
}

// Embedded data stays in the entry while it fits and moves to extents when it does not. Data
// already in extents gains or loses whole blocks, and then the last descriptor is cut to the exact
// byte.
void CFileNode::SetSize(std::uint64_t n)
{
    const std::uint64_t s = blockSize_;
    if (GetAllocationType() == 3) {
        if (n <= GetFreeEntryBytes()) {
            put32(layout_.lengthOfDescriptors, std::uint32_t(n));
            put64(kInformationLength, n);
            position_ = std::min(position_, n);
            return;
        }
        const std::uint64_t at = position_;
        // Blocks are taken before the entry is changed, so an exception here leaves the embedded
        // data in place.
        std::unique_ptr<CEnumExtentsVector> extents(writer_->AllocateFileExtents(partition_, n));
        const std::uint8_t* area = entry_ + layout_.fixedPart + GetExtendedAttributesLength();
        // The bytes are copied out because the new descriptors are laid over the same area of the
        // entry.
        const std::vector<std::uint8_t> saved(area, area + std::min<std::uint64_t>(GetDescriptorLength(), GetInformationLength()));
        SetAllocationType(0);
        AddExtents(*extents);
        // Set before Write, which then finds the data long enough and does not call SetSize again.
        put64(kInformationLength, n);
        Write(saved.data(), saved.size());
        placeCursor(std::min(at, n));
        return;
    }
    const std::uint64_t oldLength = GetInformationLength();
    const std::uint64_t oldBlocks = GetBlockCount();
    const std::uint64_t newBlocks = n / s + (n % s ? 1 : 0);
    if (newBlocks > oldBlocks) {
        FlushPendingBlock();
        std::unique_ptr<CEnumExtentsVector> extents(writer_->AllocateFileExtents(partition_, (newBlocks - oldBlocks) * s));
        AddExtents(*extents);
    } else if (newBlocks < oldBlocks) {
        // Flushed before the cut: a pending block past the new end, written afterwards, would make
        // the data grow again.
        FlushPendingBlock();
        freeFromEnd(oldBlocks - newBlocks);
    }
    put64(kInformationLength, n);
    if (n % s) {
        // A cursor of its own, so that cursor_ and offset_ keep their place.
        CAllocationCursor last(this);
        last.InitCursor();
        if (last.CursorToLastUsed()) {
            const std::uint64_t length = last.CurrentLength();
            const std::uint64_t blocks = length / s + (length % s ? 1 : 0);
            // Only the last block is partial: for n = 5000 and a single descriptor of three
            // 2048-byte blocks, the length becomes 2 * 2048 + 904 = 5000.
            last.SetCurrentLength((blocks - 1) * s + n % s);
        }
    }
    // Growing leaves every descriptor up to the position where it was. Shrinking past the
    // position may have taken the cursor's descriptor: the cursor starts over.
    if (n < oldLength && position_ >= n) {
        // All three are reset together because placeCursor walks from position_; the stream then
        // stands at the new end.
        cursor_.InitCursor();
        offset_ = 0;
        position_ = 0;
        placeCursor(n);
    } else {
        settleCursor();
    }
}

// Frees blocks from the end of the data. A continuation block whose last descriptor goes is
// freed with it, and the continuation descriptor that pointed at it.
void CFileNode::freeFromEnd(std::uint64_t blocks)
{
    // Works backward from the last used descriptor. Freeing 6 blocks from extents of 3 and 5
    // releases the whole second extent and the last block of the first, which keeps 2.
    CAllocationCursor at(this);
    at.InitCursor();
    if (!at.CursorToLastUsed())
        return;
    const std::uint32_t d = at.DescriptorSize();
    // Wipes the descriptor under the cursor and takes its size off the length of its area, so the
    // extent has to be read before this is called.
    auto shorten = [&](CAllocationCursor& c) {
        std::memset(c.Current(), 0, d);
        setLe32(c.LengthField(), le32(c.LengthField()) - d);
    };
    while (blocks > 0) {
        if (!at.Inside() || at.CurrentIsContinuation())
            throw CFilesystemCorrupt();
        const std::uint64_t length = at.CurrentLength();
        const std::uint64_t have = length / blockSize_ + (length % blockSize_ ? 1 : 0);
        const CAllocationCursor::Extent extent = at.CurrentExtent();
        if (blocks < have) {
            // Only the tail goes: of 3 blocks from 100, freeing one releases block 102.
            storeOf(extent.partition)->ReleaseBlocks(extent.block + have - blocks, blocks);
            at.SetCurrentLength((have - blocks) * blockSize_);
            return;
        }
        if (have)
            storeOf(extent.partition)->ReleaseBlocks(extent.block, have);
        blocks -= have;
        shorten(at);
        // Compared after the step back: a lower window tells that the cursor has left a
        // continuation block whose last descriptor was just removed.
        const std::size_t window = at.Window();
        const bool more = at.CursorStepBack();
        if (more && at.Window() < window) {
            // The continuation block is empty now: it goes, and the descriptor naming it.
            const auto [p, b] = aedLocations_.back();
            storeOf(p)->ReleaseBlocks(b, 1);
            // The cursor already stands in the previous window, so the buffer dropped here is no
            // longer the one it uses.
            aedBlocks_.pop_back();
            aedLocations_.pop_back();
            aedMarks_.pop_back();
            if (!at.CurrentIsContinuation())
                throw CFilesystemCorrupt();
            shorten(at);
            if (!at.CursorStepBack())
                return;
        }
        if (!more)
            return;
        at.LoadCursorWindow();
        while (at.Inside() && at.CurrentIsEmpty())
            if (!at.CursorStepBack())
                return;
    }
}

// Returns the whole data through the given partition sources instead of the writer's stores. The
// stream's position plays no part, and bytes still in pending_ are not included.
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
    // Recorded data is on the medium, so no more of it than the medium holds: the extents'
    // lengths are the volume's words too.
    IBlockSource* medium = sources.GetSource(-1);
    if (GetAllocationType() != 3 && (!medium || GetBlockCount() > medium->GetBlockCount()))
        throw CFilesystemCorrupt();
    extents->Reset();
    // Sized in whole blocks because the sources deliver whole blocks; the resize at the end cuts
    // off the rest of the last one.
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
        // The room is divided instead of multiplying the block count, which could overflow for a
        // damaged extent.
        if (!source || blocks > (data.size() - at) / blockSize_ || length > data.size() - at)
            throw CFilesystemCorrupt();
        source->ReadBlocks(extents->LocationOf(), data.data() + at, blocks);
        // Advances by bytes, not blocks, so the next extent's data follows directly on this one's
        // last byte.
        at += length;
    }
    data.resize(std::size_t(std::min<std::uint64_t>(at, size)));
    return data;
}

} // namespace fs::udf
