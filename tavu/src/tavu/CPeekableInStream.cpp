#include "tavu/CPeekableInStream.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/ISignal.h"
#include "tavu/IURI.h"

#include <cstring>

namespace tavu {

CPeekableInStream::CPeekableInStream(IInStream* source)
    : source_(source), memoryManager_(createMemoryManager())
{
}

CPeekableInStream::~CPeekableInStream()
{
    memoryManager_.reset();
    buffer_.reset();
    source_.reset();
}

void CPeekableInStream::restore()
{
    if (lookAheadStart_ == NoLookAhead) return;
    buffer_->seek(lookAheadStart_);
    lookAheadStart_ = NoLookAhead;
}

void CPeekableInStream::reserve(std::int32_t count)
{
    if (!buffer_) {
        P<IMemoryBlock> block = memoryManager_->allocate(count);
        block->setSize(0);
        buffer_ = P<CMemoryIOStream>::adopt(new CMemoryIOStream(block.get(), nullptr));
    }
    if (lookAheadStart_ == NoLookAhead) lookAheadStart_ = buffer_->getPosition();
}

std::int64_t CPeekableInStream::getStreamPosition()
{
    restore();
    return getPeekPosition();
}

std::int64_t CPeekableInStream::getPeekPosition()
{
    std::int64_t position = source_->getPosition();
    if (buffer_) position += buffer_->getPosition() - buffer_->getSize();
    return position;
}

std::int64_t CPeekableInStream::getSize() { return source_->getSize(); }
bool CPeekableInStream::isClosed() { return source_->isClosed(); }
void CPeekableInStream::close() { source_->close(); }
P<IURI> CPeekableInStream::getURI() { return source_->getURI(); }

std::int32_t CPeekableInStream::readFromBuffer(std::uint8_t*& out, std::int32_t& count)
{
    if (!buffer_ || buffer_->isEndOfStream() || count <= 0) return 0;
    std::int32_t n = buffer_->read(out, count);
    out += n;
    count -= n;
    return n;
}

std::int32_t CPeekableInStream::readKind(void* buffer, std::int32_t count, ReadKind kind)
{
    if (count < 0) throw CInvalidArgError(String("count"), String("read"), this, nullptr);
    restore();
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t total = readFromBuffer(out, count);
    if (count > 0) {
        switch (kind) {
        case ReadKind::Plain: total += source_->read(out, count); break;
        case ReadKind::Some: total += source_->readSome(out, count); break;
        case ReadKind::Fully:
            if (buffer_ && buffer_->isEndOfStream()) buffer_.reset();
            source_->readFully(out, count);
            total += count;
            break;
        }
    }
    if (buffer_ && buffer_->isEndOfStream()) buffer_.reset();
    return total;
}

void CPeekableInStream::readFully(void* buffer, std::int32_t count) { readKind(buffer, count, ReadKind::Fully); }
std::int32_t CPeekableInStream::read(void* buffer, std::int32_t count) { return readKind(buffer, count, ReadKind::Plain); }
std::int32_t CPeekableInStream::readSome(void* buffer, std::int32_t count) { return readKind(buffer, count, ReadKind::Some); }

std::int32_t CPeekableInStream::skipKind(std::int32_t count, SkipKind kind)
{
    if (count < 0) throw CInvalidArgError(String("count"), String("skip"), this, nullptr);
    restore();
    std::int32_t total = buffer_ ? buffer_->skip(count) : 0;
    std::int32_t rest = count - total;
    if (rest > 0) {
        switch (kind) {
        case SkipKind::Plain: total += source_->skip(rest); break;
        case SkipKind::Some: total += source_->skipSome(rest); break;
        case SkipKind::Fully: source_->skipFully(rest); total += rest; break;
        }
    }
    return total;
}

void CPeekableInStream::skipFully(std::int32_t count) { skipKind(count, SkipKind::Fully); }
std::int32_t CPeekableInStream::skip(std::int32_t count) { return skipKind(count, SkipKind::Plain); }
std::int32_t CPeekableInStream::skipSome(std::int32_t count) { return skipKind(count, SkipKind::Some); }

bool CPeekableInStream::isEndOfStream()
{
    restore();
    return source_->isEndOfStream() && (!buffer_ || buffer_->isEndOfStream());
}

std::int32_t CPeekableInStream::peek(void* buffer, std::int32_t count)
{
    if (count < 0) throw CInvalidArgError(String("count"), String("peek"), this, nullptr);
    reserve(count);
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t total = readFromBuffer(out, count);
    if (count > 0) {
        std::int32_t n = source_->read(out, count);
        if (n > 0) buffer_->write(out, n);
        total += n;
    }
    return total;
}

std::int32_t CPeekableInStream::find(IMemoryBlock* pattern, std::int32_t window, ISignal* stop)
{
    if (!pattern || pattern->getSize() == 0)
        throw CInvalidArgError(String("pattern"), String("find"), this, nullptr);
    if (window < 0) throw CInvalidArgError(String("window"), String("find"), this, nullptr);
    reserve(window);
    P<IMemoryBlock> scratch = memoryManager_->allocate(window);
    scratch->setSize(window);
    std::int32_t n = peek(scratch->getData(), window);
    const std::uint8_t* bytes = scratch->getConstData();
    const std::uint8_t* wanted = pattern->getConstData();
    std::int32_t length = pattern->getSize();
    std::int32_t found = -1;
    std::int32_t at = 0;
    while (at < n) {
        if (stop && stop->isSet()) break;
        const void* hit = std::memchr(bytes + at, wanted[0], static_cast<std::size_t>(n - at));
        if (!hit) break;
        std::int32_t i = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(hit) - bytes);
        if (n - i < length) break;
        if (std::memcmp(bytes + i, wanted, static_cast<std::size_t>(length)) == 0) {
            found = i;
            break;
        }
        at = i + 1;
    }
    restore();
    return found;
}

void CPeekableInStream::rewindPeek()
{
    restore();
}

void CPeekableInStream::consumePeek()
{
    restore();
    buffer_.reset();
}

} // namespace tavu
