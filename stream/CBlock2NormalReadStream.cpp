#include "stream/CBlock2NormalReadStream.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "core/Win32.h"
#include "stream/CFileBlockStream.h"
#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>

namespace orbx {

namespace {

// The buffer is one region: a block more than its capacity, so that its data can start
// at a multiple of the block size.
constexpr std::uint64_t kMaxRegionBytes = std::numeric_limits<SIZE_T>::max() / 2;

// An image save opens a stream for every file it holds, one after the other: the buffers of
// finished streams are kept, locked as they are, for the streams that follow, so that a file
// costs no mapping, locking, unlocking and unmapping of its own. A few kept buffers cover the
// streams that are open at once; large buffers, whose streams are few and long, go back to
// the system.
class KeptRegions {
public:
    // A stream that outlives the library's statics gives its buffer straight back.
    ~KeptRegions()
    {
        gone_ = true;
        for (std::size_t i = 0; i < count_; ++i)
            release(kept_[i]);
        count_ = 0;
    }

    // A kept region of exactly that size, or null.
    void* take(std::uint64_t size)
    {
        if (gone_)
            return nullptr;
        std::lock_guard<std::mutex> hold(lock_);
        for (std::size_t i = count_; i-- > 0;) {
            if (kept_[i].size == size) {
                void* address = kept_[i].address;
                std::move(kept_ + i + 1, kept_ + count_, kept_ + i);
                --count_;
                return address;
            }
        }
        return nullptr;
    }

    // The oldest kept region makes room when all places are taken: the streams being made are
    // those of the newest sizes.
    void give(void* address, std::uint64_t size)
    {
        Region out{address, size};
        if (size <= kLargestKept && !gone_) {
            std::lock_guard<std::mutex> hold(lock_);
            if (count_ == kKept) {
                std::swap(out, kept_[0]);
                std::move(kept_ + 1, kept_ + count_, kept_);
                kept_[count_ - 1] = {address, size};
            } else {
                kept_[count_++] = out;
                return;
            }
        }
        release(out);
    }

private:
    struct Region {
        void* address;
        std::uint64_t size;
    };
    static constexpr std::size_t kKept = 8;
    static constexpr std::uint64_t kLargestKept = 1 << 20;

    static void release(const Region& region)
    {
        VirtualUnlock(region.address, static_cast<SIZE_T>(region.size));
        VirtualFree(region.address, 0, MEM_RELEASE);
    }

    std::atomic<bool> gone_{false};
    std::mutex lock_;
    Region kept_[kKept] = {};
    std::size_t count_ = 0;
};

KeptRegions& keptRegions()
{
    static KeptRegions regions;
    return regions;
}

} // namespace

CBlock2NormalReadStream::CBlock2NormalReadStream(IStatusDevice* sd, IBlockReadStream* source,
                                                 std::uint32_t bufferBlocks, std::uint64_t startByte,
                                                 std::uint64_t length)
    : statusDevice_(holdStatusDevice(sd)), source_(source), failed_(!source || source->HasFailed()),
      startByte_(startByte), blockSize_(source ? source->GetBlockSize() : 0), bufferBlocks_(std::max(bufferBlocks, 1u))
{
    if (blockSize_ == 0)
        failed_ = true;
    // A source that reads into any memory takes the caller's buffer as it is; any other
    // gets memory aligned as the buffer's own.
    alignment_ = queryAs<IBlockReadStream>(source, kBlockSourceTakesAnyBuffer) ? 1 : std::max<std::uint64_t>(blockSize_, 1);
    startOffset_ = blockSize_ ? startByte % blockSize_ : 0;
    pendingOffset_ = startOffset_;
    std::uint64_t sourceSize = source ? source->GetSizeInBytes() : 0;
    length_ = length != 0 ? length : (startByte < sourceSize ? sourceSize - startByte : 0);
}

CBlock2NormalReadStream::~CBlock2NormalReadStream()
{
    freeBuffer();
    if (source_)
        source_->Rewind();
}

void* CBlock2NormalReadStream::face(std::int32_t interfaceNumber)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::ReadStream || interfaceNumber == iid::ReadStreamBase)
        return static_cast<IReadStream*>(this);
    if (interfaceNumber == iid::ReadStreamLocator && sourceLocator())
        return static_cast<IReadStreamLocator*>(this);
    if (interfaceNumber == CFileBlockStream::kPrefetchableBytes && startByte_ == 0 &&
        queryAs<IBlockReadStream>(source_.get(), CFileBlockStream::kPrefetchable))
        return static_cast<IReadStream*>(this);
    return nullptr;
}

bool CBlock2NormalReadStream::allocateBuffer()
{
    if (region_)
        return true;
    if (blockSize_ == 0 || bufferBlocks_ + 1 > kMaxRegionBytes / blockSize_)
        return false;
    std::uint64_t size = (bufferBlocks_ + 1) * blockSize_;
    region_ = keptRegions().take(size);
    if (!region_) {
        region_ = VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (!region_) {
            reportMessage(statusDevice_.get(), 1, 1, MessageId::MemoryAllocationFailed,
                          {{"BYTES", PropertyType::Int, static_cast<std::uint32_t>(size)}});
            return false;
        }
        // Locking only keeps the pages resident; reading works without it.
        VirtualLock(region_, static_cast<SIZE_T>(size));
    }
    regionSize_ = size;
    auto address = reinterpret_cast<std::uintptr_t>(region_);
    std::uintptr_t aligned = (address + blockSize_ - 1) / blockSize_ * blockSize_;
    data_ = reinterpret_cast<unsigned char*>(aligned);
    readIndex_ = fill_ = 0;
    return true;
}

void CBlock2NormalReadStream::freeBuffer()
{
    if (region_)
        keptRegions().give(region_, regionSize_);
    region_ = nullptr;
    data_ = nullptr;
    regionSize_ = 0;
    readIndex_ = fill_ = 0;
}

void CBlock2NormalReadStream::positionSource()
{
    if (positioned_)
        return;
    if (!allocateBuffer()) {
        failed_ = true;
        return;
    }
    if (failed_)
        return;
    if (!source_->Rewind()) {
        failed_ = true;
        return;
    }
    sourceBlock_ = startByte_ / blockSize_;
    positioned_ = true;
    if (sourceBlock_ && !source_->Skip(sourceBlock_))
        failed_ = true;
    pendingOffset_ = startOffset_;
}

void CBlock2NormalReadStream::reset()
{
    freeBuffer();
    if (source_)
        source_->Rewind();
    positioned_ = false;
}

bool CBlock2NormalReadStream::refill()
{
    readIndex_ = fill_ = 0;
    std::uint64_t toEnd = remaining() + pendingOffset_;
    std::uint64_t need = toEnd / blockSize_ + (toEnd % blockSize_ ? 1 : 0);
    std::uint64_t count = std::min(bufferBlocks_, need);
    std::uint64_t expected = need <= bufferBlocks_ ? toEnd : count * blockSize_;
    if (count == 0)
        return true;
    if (source_->HasFailed()) {
        failed_ = true;
        return false;
    }
    std::uint64_t got = source_->Read(data_, count);
    if (!source_->HasFailed()) {
        if (got < expected && !source_->IsEOF()) {
            failed_ = true;
            reportMessage(statusDevice_.get(), 20, 1, StreamMessage::NotEnoughData, {});
            return false;
        }
    } else {
        // Keep what the blocks before the bad one hold; the failure ends the stream at
        // the next refill.
        if (!source_->Rewind() || (sourceBlock_ && !source_->Skip(sourceBlock_))) {
            failed_ = true;
            return false;
        }
        got = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            got += source_->Read(data_ + i * blockSize_, 1);
            if (source_->HasFailed() || source_->IsEOF())
                break;
        }
        if (got == 0) {
            failed_ = true;
            return false;
        }
    }
    got = std::min(got, count * blockSize_);
    sourceBlock_ += count;
    fill_ = got;
    readIndex_ = std::min(pendingOffset_, fill_);
    pendingOffset_ = 0;
    // A source that ended before the window (a file that shrank since it was measured) has
    // none of the bytes still owed: a refill that brings none of them fails, or every read
    // would answer 0 short of the end.
    if (available() == 0) {
        failed_ = true;
        if (!source_->HasFailed())
            reportMessage(statusDevice_.get(), 20, 1, StreamMessage::NotEnoughData, {});
        return false;
    }
    return true;
}

std::uint64_t CBlock2NormalReadStream::directBlocks(const unsigned char* destination, std::uint32_t n) const
{
    if (available() > 0 || pendingOffset_ != 0 || reinterpret_cast<std::uintptr_t>(destination) % alignment_ != 0)
        return 0;
    std::uint64_t toEnd = remaining();
    std::uint64_t need = toEnd / blockSize_ + (toEnd % blockSize_ ? 1 : 0);
    std::uint64_t count = std::min<std::uint64_t>(n / blockSize_, need);
    // A source that wants its requests in multiples of some blocks gets them so.
    std::uint64_t granularity = source_->GetReadGranularity();
    if (granularity != kNoReadGranularity && granularity > 1)
        count -= count % granularity;
    // Below a buffer's worth the buffer answers the next small reads too.
    return count >= bufferBlocks_ ? count : 0;
}

std::uint32_t CBlock2NormalReadStream::readDirect(unsigned char* destination, std::uint64_t count)
{
    if (source_->HasFailed()) {
        failed_ = true;
        return 0;
    }
    std::uint64_t toEnd = remaining();
    std::uint64_t expected = std::min(toEnd, count * blockSize_);
    std::uint64_t got = source_->Read(destination, count);
    if (!source_->HasFailed()) {
        // Nothing at all is a source that ended before the window, as in a refill.
        if (got == 0 || (got < expected && !source_->IsEOF())) {
            failed_ = true;
            reportMessage(statusDevice_.get(), 20, 1, StreamMessage::NotEnoughData, {});
            return 0;
        }
    } else {
        // As a refill does: the blocks before the bad one are delivered, and the failure
        // ends the stream at the next read.
        if (!source_->Rewind() || (sourceBlock_ && !source_->Skip(sourceBlock_))) {
            failed_ = true;
            return 0;
        }
        got = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            got += source_->Read(destination + i * blockSize_, 1);
            if (source_->HasFailed() || source_->IsEOF())
                break;
        }
        if (got == 0) {
            failed_ = true;
            return 0;
        }
    }
    sourceBlock_ += count;
    return static_cast<std::uint32_t>(std::min(got, expected));
}

std::uint32_t CBlock2NormalReadStream::readStep(unsigned char* destination, std::uint32_t n)
{
    positionSource();
    if (failed_)
        return 0;
    n = static_cast<std::uint32_t>(std::min<std::uint64_t>(n, remaining()));
    if (std::uint64_t blocks = directBlocks(destination, n)) {
        std::uint32_t delivered = readDirect(destination, blocks);
        position_ += delivered;
        if (atEnd())
            reset();
        return delivered;
    }
    std::uint32_t delivered = 0;
    if (available() > 0) {
        delivered = static_cast<std::uint32_t>(std::min<std::uint64_t>(available(), n));
        std::memcpy(destination, data_ + readIndex_, delivered);
        readIndex_ += delivered;
        n -= delivered;
    } else if (n > 0) {
        if (!refill())
            return 0;
        std::uint32_t more = static_cast<std::uint32_t>(std::min<std::uint64_t>(available(), n));
        std::memcpy(destination + delivered, data_ + readIndex_, more);
        readIndex_ += more;
        delivered += more;
    }
    if (available() == 0)
        readIndex_ = fill_ = 0;
    position_ += delivered;
    if (atEnd())
        reset();
    return delivered;
}

std::uint32_t CBlock2NormalReadStream::Read(void* buffer, std::uint32_t length)
{
    if (atEnd())
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t total = 0;
    while (total < length && !atEnd()) {
        std::uint32_t got = readStep(out + total, length - total);
        if (failed_ || got == 0)
            break;
        total += got;
    }
    return total;
}

std::uint32_t CBlock2NormalReadStream::ReadSome(void* buffer, std::uint32_t length)
{
    if (atEnd())
        return 0;
    return readStep(static_cast<unsigned char*>(buffer), length);
}

bool CBlock2NormalReadStream::ReadExact(void* buffer, std::uint32_t length)
{
    if (failed_ || length > remaining())
        return false;
    return Read(buffer, length) == length;
}

bool CBlock2NormalReadStream::Skip(std::uint32_t length)
{
    if (length > remaining()) {
        reportPastTheEnd(statusDevice_.get());
        return false;
    }
    if (length == 0)
        return !failed_;
    positionSource();
    if (failed_)
        return false;
    if (available() > length) {
        readIndex_ += length;
    } else {
        std::uint64_t rest = length - available();
        readIndex_ = fill_ = 0;
        std::uint64_t blocks = rest / blockSize_;
        pendingOffset_ += rest % blockSize_;
        if (pendingOffset_ >= blockSize_) {
            ++blocks;
            pendingOffset_ -= blockSize_;
        }
        if (blocks > 0) {
            if (source_->HasFailed() || !source_->Skip(blocks)) {
                failed_ = true;
                return false;
            }
            sourceBlock_ += blocks;
        }
    }
    position_ += length;
    if (atEnd())
        reset();
    return true;
}

bool CBlock2NormalReadStream::Rewind()
{
    pendingOffset_ = startOffset_;
    failed_ = blockSize_ == 0;
    position_ = 0;
    reset();
    return true;
}

bool CBlock2NormalReadStream::IsEOF() { return failed_ || atEnd(); }
bool CBlock2NormalReadStream::HasFailed() { return failed_; }
std::uint64_t CBlock2NormalReadStream::GetPosition() { return position_; }
// A chain that prefetches finds the file under the stream here, where the stream reads it
// from its start.
void* CBlock2NormalReadStream::QuerySource(std::int32_t interfaceNumber)
{
    void* file = nullptr;
    if (interfaceNumber == CFileBlockStream::kPrefetchable && startByte_ == 0 && source_ &&
        source_->QueryInterface(interfaceNumber, &file))
        return file;
    return nullptr;
}
std::uint64_t CBlock2NormalReadStream::GetSize() { return length_; }
bool CBlock2NormalReadStream::IsReadable() { return source_ && source_->IsReadable(); }

Ref<IReadStreamLocator> CBlock2NormalReadStream::sourceLocator()
{
    return queryAs<IReadStreamLocator>(source_.get(), iid::ReadStreamLocator);
}

IReadStreamLocator* CBlock2NormalReadStream::GetParent()
{
    Ref<IReadStreamLocator> l = sourceLocator();
    return l ? l->GetParent() : nullptr;
}

IString* CBlock2NormalReadStream::GetName()
{
    Ref<IReadStreamLocator> l = sourceLocator();
    return l ? l->GetName() : nullptr;
}

IString* CBlock2NormalReadStream::GetFullName()
{
    Ref<IReadStreamLocator> l = sourceLocator();
    return l ? l->GetFullName() : nullptr;
}

} // namespace orbx
