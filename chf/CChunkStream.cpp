#include "chf/CChunkStream.h"

#include "chf/CChunkError.h"
#include "chf/IChunkHolder.h"
#include "chf/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace chf {

CChunkStream::CChunkStream(IChunkHolder* holder, IStream* underlying, std::int64_t payloadStart,
                           std::int64_t size)
    : holder_(holder), underlying_(underlying), payloadStart_(payloadStart), size_(size),
      storedSize_(size)
{
    underlying_->addRef();
    if (holder_) holder_->addRef();
}

CChunkStream::~CChunkStream() = default;

void CChunkStream::addRef()
{
    ++refCount_;
}

void CChunkStream::release()
{
    if (--refCount_ != 0) return;
    // Every step runs whatever an earlier one threw (a holder closing with this last reference
    // may fail to write its own size), so that no object, reference or handle is left behind;
    // the first failure is the one the caller sees.
    std::exception_ptr failure;
    const auto step = [&failure](auto&& action) {
        try {
            action();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };
    step([this] { close(); });
    if (holder_) {
        holder_->childClosed(this);
        step([this] { holder_->release(); });
    }
    step([this] { underlying_->release(); });
    delete this;
    if (failure) std::rethrow_exception(failure);
}

void CChunkStream::close()
{
    if (size_ == storedSize_ || removed_) return;
    unsigned char field[SizeFieldSize];
    storeLE64(field, size_);
    underlying_->seek(payloadStart_ - SizeFieldSize);
    underlying_->write(field, static_cast<std::int32_t>(SizeFieldSize));
    storedSize_ = size_;
}

void CChunkStream::seek(std::int64_t position)
{
    if (position < 0) throw CChunkError(ChunkErrorReason::BadPosition);
    position_ = position;
}

void CChunkStream::write(const void* source, std::int32_t length)
{
    if (length < 0) throw CChunkError(ChunkErrorReason::BadCount);
    if (position_ > INT64_MAX - length) throw CChunkError(ChunkErrorReason::BadPosition);
    if (length > size_ - position_) {
        const std::int64_t end = payloadStart_ + size_;
        const std::int64_t growth = position_ + length - size_;
        underlying_->seek(end);
        underlying_->insertSpace(growth);
        tellHolderInserted(this, end, growth);
        size_ += growth;
    }
    underlying_->seek(payloadStart_ + position_);
    underlying_->write(source, length);
    position_ += length;
}

void CChunkStream::read(void* target, std::int32_t length)
{
    if (length < 0) throw CChunkError(ChunkErrorReason::BadCount);
    if (length > size_ - position_) throw CChunkError(ChunkErrorReason::ReadPastEnd);
    underlying_->seek(payloadStart_ + position_);
    underlying_->read(target, length);
    position_ += length;
}

void CChunkStream::insertSpace(std::int64_t count)
{
    if (count < 0) throw CChunkError(ChunkErrorReason::BadCount);
    if (position_ > size_) throw CChunkError(ChunkErrorReason::BadPosition);
    if (count == 0) return;
    const std::int64_t at = payloadStart_ + position_;
    underlying_->seek(at);
    underlying_->insertSpace(count);
    spaceInserted(this, at, count);
}

void CChunkStream::removeSpace(std::int64_t count)
{
    if (count < 0) throw CChunkError(ChunkErrorReason::BadCount);
    if (position_ > size_ || count > size_ - position_) throw CChunkError(ChunkErrorReason::BadPosition);
    if (count == 0) return;
    const std::int64_t at = payloadStart_ + position_;
    underlying_->seek(at);
    underlying_->removeSpace(count);
    spaceRemoved(this, at, count);
}

void CChunkStream::moveForInsertion(std::int64_t position, std::int64_t count)
{
    if (position < payloadStart_)
        payloadStart_ += count;
    else if (position <= payloadStart_ + size_)
        size_ += count;
}

// The payload keeps what lies outside the removed range [position, position + count).
void CChunkStream::moveForRemoval(std::int64_t position, std::int64_t count)
{
    const std::int64_t start = payloadStart_;
    const std::int64_t end = payloadStart_ + size_;
    const std::int64_t cutEnd = position + count;
    if (position >= start) {
        if (position <= end) size_ -= std::min(cutEnd, end) - position;
        return;
    }
    if (end <= cutEnd) {
        removed_ = true;
        return;
    }
    if (cutEnd <= start) {
        payloadStart_ -= count;
        return;
    }
    // The range cuts off the front of the payload.
    size_ -= cutEnd - start;
    payloadStart_ = position;
}

void CChunkStream::tellHolderInserted(CChunkStream* source, std::int64_t position, std::int64_t count)
{
    if (source && holder_) holder_->spaceInserted(this, position, count);
}

void CChunkStream::tellHolderRemoved(CChunkStream* source, std::int64_t position, std::int64_t count)
{
    if (source && holder_) holder_->spaceRemoved(this, position, count);
}

void CChunkStream::spaceInserted(CChunkStream* source, std::int64_t position, std::int64_t count)
{
    moveForInsertion(position, count);
    tellHolderInserted(source, position, count);
}

void CChunkStream::spaceRemoved(CChunkStream* source, std::int64_t position, std::int64_t count)
{
    moveForRemoval(position, count);
    tellHolderRemoved(source, position, count);
}

} // namespace chf
