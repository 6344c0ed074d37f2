#include "tavu/CStringOutStream.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/IURI.h"
#include "tavu/stringConv.h"

namespace tavu {

CStringOutStream::CStringOutStream(std::int32_t initialCapacity)
{
    if (initialCapacity < 0)
        throw CInvalidArgError(String("initialCapacity"), String("CStringOutStream"), nullptr, &typeid(CStringOutStream));
    std::int32_t capacity = initialCapacity == 0 ? DefaultCapacity : initialCapacity;
    P<IMemoryBlock> block = P<IMemoryBlock>::adopt(new CMemoryBlock(capacity, nullptr));
    buffer_ = P<CMemoryIOStream>::adopt(new CMemoryIOStream(block.get(), nullptr));
}

std::int64_t CStringOutStream::getPosition() { return buffer_->getPosition(); }
std::int64_t CStringOutStream::getSize() { return count_; }
bool CStringOutStream::isClosed() { return closed_; }
void CStringOutStream::close() { closed_ = true; }
P<IURI> CStringOutStream::getURI() { return nullptr; }

void CStringOutStream::write(const void* data, std::int32_t count)
{
    buffer_->write(data, count);
    count_ += count;
}

std::int32_t CStringOutStream::writeSome(const void* data, std::int32_t count)
{
    std::int32_t written = buffer_->writeSome(data, count);
    count_ += written;
    return written;
}

void CStringOutStream::flush()
{
    buffer_->flush();
}

String CStringOutStream::getString() const
{
    P<IMemoryBlock> block = buffer_->getMemoryBlock();
    return fromCodePage(reinterpret_cast<const char*>(block->getConstData()), count_);
}

} // namespace tavu
