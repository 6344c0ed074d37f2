#include "tavu/CMemoryBlock.h"

#include <cstring>

namespace tavu {

CMemoryBlock::CMemoryBlock(std::int32_t size, const std::uint8_t* bytes)
{
    if (size == 0) return;
    setSize(size);
    if (bytes) std::memcpy(data_, bytes, static_cast<std::size_t>(size));
}

CMemoryBlock::~CMemoryBlock()
{
    if (ownsBuffer_) delete[] data_;
}

void CMemoryBlock::setCapacity(std::int32_t capacity)
{
    checkCount(capacity, "CMemoryBlock::setCapacity");
    std::uint8_t* fresh = capacity ? new std::uint8_t[static_cast<std::size_t>(capacity)] : nullptr;
    std::int32_t kept = capacity < size_ ? capacity : size_;
    if (kept > 0) std::memcpy(fresh, data_, static_cast<std::size_t>(kept));
    if (ownsBuffer_) delete[] data_;
    data_ = fresh;
    capacity_ = capacity;
    size_ = kept;
    ownsBuffer_ = true;
    bufferOwner_.reset();
}

void CMemoryBlock::assign(const std::uint8_t* data, std::int32_t count)
{
    setSize(count);
    if (count > 0) std::memmove(data_, data, static_cast<std::size_t>(count));
}

void CMemoryBlock::ensureOwnBuffer()
{
    if (!ownsBuffer_) setCapacity(capacity_);
}

P<IMemoryBlock> makeMemoryBlock(const char*, int, std::int32_t size)
{
    return P<IMemoryBlock>::adopt(new CMemoryBlock(size, nullptr));
}

} // namespace tavu
