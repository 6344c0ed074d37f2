#include "tavu/CMemoryBlockBase.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/IArchive.h"
#include "tavu/String.h"

#include <algorithm>
#include <cstring>

namespace tavu {

namespace {

// Deserialising reads this much at a time, so that a count the archive cannot back up costs
// no more memory than the bytes that really arrive.
constexpr std::int32_t DeserializeChunk = 1 << 20;

} // namespace

void CMemoryBlockBase::checkCount(std::int32_t count, const char* method) const
{
    if (count < 0) throw CInvalidArgError(String("count"), String(method), const_cast<CMemoryBlockBase*>(this), nullptr);
}

void CMemoryBlockBase::reserve(std::int32_t minimum)
{
    if (capacity_ < minimum) setCapacity(minimum);
}

void CMemoryBlockBase::setSize(std::int32_t size)
{
    checkCount(size, "CMemoryBlockBase::setSize");
    reserve(size);
    size_ = size;
}

void CMemoryBlockBase::fill(std::uint8_t value)
{
    ensureOwnBuffer();
    if (size_ > 0) std::memset(data_, value, static_cast<std::size_t>(size_));
}

std::int32_t CMemoryBlockBase::compare(const IMemoryBlock* other) const
{
    std::int32_t otherSize = other->getSize();
    if (size_ != otherSize) return size_ - otherSize;
    if (size_ == 0) return 0;
    int r = std::memcmp(data_, other->getConstData(), static_cast<std::size_t>(size_));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool CMemoryBlockBase::startsWith(const IMemoryBlock* prefix) const
{
    std::int32_t prefixSize = prefix->getSize();
    if (prefixSize > size_) return false;
    return prefixSize == 0 || std::memcmp(data_, prefix->getConstData(), static_cast<std::size_t>(prefixSize)) == 0;
}

void CMemoryBlockBase::erase(std::int32_t position, std::int32_t count)
{
    if (position < 0 || count < 0 || position > size_ || count > size_ - position)
        throw CInvalidArgError(String("position, count"), String("CMemoryBlockBase::erase"), this, nullptr);
    ensureOwnBuffer();
    std::int32_t tail = size_ - position - count;
    if (tail > 0) std::memmove(data_ + position, data_ + position + count, static_cast<std::size_t>(tail));
    setSize(size_ - count);
}

void CMemoryBlockBase::append(const IMemoryBlock* other)
{
    append(other->getConstData(), other->getSize());
}

void CMemoryBlockBase::append(const std::uint8_t* data, std::int32_t count)
{
    checkCount(count, "CMemoryBlockBase::append");
    if (count > INT32_MAX - size_)
        throw CInvalidArgError(String("count"), String("CMemoryBlockBase::append"), this, nullptr);
    std::int32_t old = size_;
    // Bytes of this very block (appending it to itself) move with the buffer when it grows.
    bool own = data_ && data >= data_ && data < data_ + size_;
    std::ptrdiff_t offset = own ? data - data_ : 0;
    setSize(old + count);
    const std::uint8_t* source = own ? data_ + offset : data;
    if (count > 0) std::memmove(data_ + old, source, static_cast<std::size_t>(count));
}

void CMemoryBlockBase::serialize(IArchive& archive)
{
    archive.writeCount(size_);
    archive.writeBytes(data_, size_);
}

bool CMemoryBlockBase::deserialize(IArchive& archive)
{
    std::int32_t count = 0;
    if (!archive.readCount(count)) return false;
    if (count < 0 || count > MaxSerializedSize) return false;
    setSize(0);
    while (size_ < count) {
        std::int32_t want = std::min(DeserializeChunk, count - size_);
        std::int32_t at = size_;
        // Geometric growth keeps the copying linear while memory follows the arrived bytes.
        if (capacity_ < at + want) setCapacity(std::min(count, std::max(at + want, capacity_ * 2)));
        setSize(at + want);
        std::int32_t got = archive.readBytes(data_ + at, want);
        if (got < 0 || got > want) got = 0;
        size_ = at + got;
        if (got < want) return false;
    }
    return true;
}

} // namespace tavu
