#include "tavu/CCachedMemoryBlock.h"

#include "tavu/CCastError.h"
#include "tavu/CMemoryManager.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/atomic.h"
#include "tavu/cast.h"

#include <cstring>

namespace tavu {

CCachedMemoryBlock::CCachedMemoryBlock(CMemoryManager* manager, std::int32_t size, int sizeClass)
    : sizeClass_(sizeClass), manager_(manager)
{
    std::int32_t capacity = std::int32_t{1} << (sizeClass + 1);
    data_ = new std::uint8_t[static_cast<std::size_t>(capacity)];
    capacity_ = capacity;
    size_ = size;
}

CCachedMemoryBlock::~CCachedMemoryBlock()
{
    delete[] data_;
}

std::int32_t CCachedMemoryBlock::release()
{
    if (manager_) {
        if (atomicDecrement(countAddress())) return 1;
        // The count stays 0 while parked; allocate hands the block out with one reference.
        P<CMemoryManager> manager = manager_;
        manager->giveBack(this);
        return 1;
    }
    return CMemoryBlockBase::release();
}

void CCachedMemoryBlock::setCapacity(std::int32_t capacity)
{
    checkCount(capacity, "CCachedMemoryBlock::setCapacity");
    if (capacity <= capacity_) {
        if (capacity < size_) size_ = capacity;
        return;
    }
    P<IMemoryBlock> other = manager_->allocate(capacity);
    auto* larger = dynamicCast<CCachedMemoryBlock>(other.get(), true);
    if (!larger) throw CCastError(other.get(), &typeid(CCachedMemoryBlock));
    std::uint8_t* largerData = larger->data_;
    std::int32_t largerCapacity = larger->capacity_;
    int largerClass = larger->sizeClass_;
    larger->setBuffer(data_, capacity_, sizeClass_);
    larger->size_ = size_;
    if (size_ > 0) std::memcpy(largerData, data_, static_cast<std::size_t>(size_));
    setBuffer(largerData, largerCapacity, largerClass);
    // The other block now carries the old buffer and parks it on the old class's list.
    other.reset();
}

void CCachedMemoryBlock::assign(const std::uint8_t* data, std::int32_t count)
{
    checkCount(count, "CCachedMemoryBlock::assign");
    reserve(count);
    if (count > 0) std::memmove(data_, data, static_cast<std::size_t>(count));
    size_ = count;
}

void CCachedMemoryBlock::setBuffer(std::uint8_t* data, std::int32_t capacity, int sizeClass)
{
    data_ = data;
    capacity_ = capacity;
    sizeClass_ = sizeClass;
}

} // namespace tavu
