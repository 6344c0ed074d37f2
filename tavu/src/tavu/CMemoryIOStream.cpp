#include "tavu/CMemoryIOStream.h"

#include "tavu/CCastError.h"
#include "tavu/CEndOfStreamError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CStreamClosedError.h"
#include "tavu/IMutex.h"
#include "tavu/IURI.h"
#include "tavu/cast.h"
#include "tavu/mutex.h"

#include <algorithm>
#include <cstring>

namespace tavu {

namespace {

class Hold {
public:
    explicit Hold(IMutex* mutex) : mutex_(mutex) { mutex_->lock(); }
    ~Hold() { mutex_->unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    P<IMutex> mutex_;
};

void refuseNegative(std::int64_t count)
{
    if (count < 0) throw CInvalidArgError(String(), String(), nullptr, &typeid(CMemoryIOStream));
}

} // namespace

CMemoryIOStream::CMemoryIOStream(IMemoryBlock* block, const IURI* uri)
    : lock_(createMutex())
{
    if (block) block_ = block;
    else block_ = P<IMemoryBlock>::adopt(new CMemoryBlock(0, nullptr));
    if (uri) uri_ = uri->clone();
}

CMemoryIOStream::~CMemoryIOStream()
{
    uri_.reset();
    block_.reset();
    lock_.reset();
}

void CMemoryIOStream::clear()
{
    Hold hold(lock_.get());
    block_->setSize(0);
    position_ = 0;
}

P<IMemoryBlock> CMemoryIOStream::getMemoryBlock() const
{
    return block_;
}

std::int64_t CMemoryIOStream::getPosition()
{
    Hold hold(lock_.get());
    return position_;
}

std::int64_t CMemoryIOStream::getSize()
{
    Hold hold(lock_.get());
    return block_->getSize();
}

bool CMemoryIOStream::isClosed()
{
    Hold hold(lock_.get());
    return closed_;
}

void CMemoryIOStream::close()
{
    Hold hold(lock_.get());
    closed_ = true;
}

P<IURI> CMemoryIOStream::getURI()
{
    Hold hold(lock_.get());
    return uri_;
}

void CMemoryIOStream::refuseWhenClosed()
{
    if (isClosed()) throw CStreamClosedError();
}

std::int32_t CMemoryIOStream::remaining(std::int32_t count)
{
    refuseNegative(count);
    std::int64_t left = block_->getSize() - position_;
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, left));
}

std::int32_t CMemoryIOStream::read(void* buffer, std::int32_t count)
{
    Hold hold(lock_.get());
    refuseWhenClosed();
    std::int32_t n = remaining(count);
    if (n > 0) std::memcpy(buffer, block_->getConstData() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

void CMemoryIOStream::readFully(void* buffer, std::int32_t count)
{
    if (read(buffer, count) < count) throw CEndOfStreamError();
}

std::int32_t CMemoryIOStream::readSome(void* buffer, std::int32_t count)
{
    return read(buffer, count);
}

std::int32_t CMemoryIOStream::skip(std::int32_t count)
{
    Hold hold(lock_.get());
    refuseWhenClosed();
    std::int32_t n = remaining(count);
    position_ += n;
    return n;
}

void CMemoryIOStream::skipFully(std::int32_t count)
{
    if (skip(count) < count) throw CEndOfStreamError();
}

std::int32_t CMemoryIOStream::skipSome(std::int32_t count)
{
    return skip(count);
}

bool CMemoryIOStream::isEndOfStream()
{
    Hold hold(lock_.get());
    return position_ == static_cast<std::int64_t>(block_->getSize());
}

void CMemoryIOStream::write(const void* data, std::int32_t count)
{
    Hold hold(lock_.get());
    refuseWhenClosed();
    refuseNegative(count);
    std::int64_t end = position_ + count;
    if (end > MaxSize) throw CInvalidArgError(String("count"), String("write"), this, nullptr);
    std::int64_t size = block_->getSize();
    // Growing to twice the size keeps appending in small pieces at amortised constant cost.
    if (end >= block_->getCapacity())
        block_->reserve(static_cast<std::int32_t>(std::min<std::int64_t>(2 * size, MaxSize)));
    block_->reserve(static_cast<std::int32_t>(end));
    if (count > 0) std::memcpy(block_->getData() + position_, data, static_cast<std::size_t>(count));
    position_ = end;
    if (size < position_) block_->setSize(static_cast<std::int32_t>(position_));
}

std::int32_t CMemoryIOStream::writeSome(const void* data, std::int32_t count)
{
    write(data, count);
    return count;
}

void CMemoryIOStream::flush()
{
    refuseWhenClosed();
}

P<IStreamMarker> CMemoryIOStream::mark()
{
    Hold hold(lock_.get());
    refuseWhenClosed();
    return P<IStreamMarker>::adopt(new CMarker(position_));
}

void CMemoryIOStream::reset(IStreamMarker* marker)
{
    Hold hold(lock_.get());
    refuseWhenClosed();
    if (!marker) throw CInvalidArgError(String("marker"), String("reset"), this, nullptr);
    IMarker* own = dynamicCast<IMarker>(marker);
    if (!own) throw CCastError(marker, &typeid(IMarker));
    seek(own->getPosition());
}

void CMemoryIOStream::seek(std::int64_t position)
{
    Hold hold(lock_.get());
    refuseWhenClosed();
    if (position < 0 || position > block_->getSize()) throw CInvalidArgError(String(), String(), nullptr, nullptr);
    position_ = position;
}

void CMemoryIOStream::seekFromEnd(std::int64_t offset)
{
    Hold hold(lock_.get());
    seek(block_->getSize() + offset);
}

void CMemoryIOStream::seekRelative(std::int64_t offset)
{
    Hold hold(lock_.get());
    seek(position_ + offset);
}

} // namespace tavu
