#include "chf/CMemStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace chf {

CMemStream::~CMemStream()
{
    std::free(data_);
}

void CMemStream::raiseError(StreamErrorCode code)
{
    throw CStreamError(code);
}

// Capacity grows geometrically, so building a file by many small writes stays linear.
void CMemStream::reserve(std::int64_t needed)
{
    if (needed <= capacity_) return;
    if (needed > MaxSize || static_cast<std::uint64_t>(needed) > SIZE_MAX) raiseError(StreamErrorCode::Shrink);
    std::int64_t wanted = std::max<std::int64_t>(needed, std::min<std::int64_t>(capacity_ * 2, MaxSize));
    wanted = std::max<std::int64_t>(wanted, 256);
    if (static_cast<std::uint64_t>(wanted) > SIZE_MAX) wanted = needed;
    void* grown = std::realloc(data_, static_cast<std::size_t>(wanted));
    if (!grown && wanted != needed) {
        wanted = needed;
        grown = std::realloc(data_, static_cast<std::size_t>(wanted));
    }
    if (!grown) raiseError(StreamErrorCode::Shrink);
    data_ = static_cast<unsigned char*>(grown);
    capacity_ = wanted;
}

void CMemStream::resize(std::int64_t newSize)
{
    if (newSize < 0) raiseError(StreamErrorCode::Shrink);
    if (newSize > size_) {
        reserve(newSize);
        std::memset(data_ + size_, 0, static_cast<std::size_t>(newSize - size_));
    }
    size_ = newSize;
    if (position_ > size_) position_ = size_;
}

void CMemStream::shrinkTo(std::int64_t newSize)
{
    resize(newSize);
}

void CMemStream::growTo(std::int64_t newSize)
{
    resize(newSize);
}

void CMemStream::seek(std::int64_t position)
{
    if (position < 0 || position > size_) raiseError(StreamErrorCode::Seek);
    position_ = position;
}

void CMemStream::write(const void* source, std::int32_t length)
{
    if (length < 0) raiseError(StreamErrorCode::Write);
    if (length == 0) return;
    const std::int64_t end = position_ + length;
    if (end > size_) {
        reserve(end);
        size_ = end;
    }
    std::memcpy(data_ + position_, source, static_cast<std::size_t>(length));
    position_ = end;
}

void CMemStream::read(void* target, std::int32_t length)
{
    if (length < 0 || length > size_ - position_) raiseError(StreamErrorCode::Read);
    if (length == 0) return;
    std::memcpy(target, data_ + position_, static_cast<std::size_t>(length));
    position_ += length;
}

} // namespace chf
