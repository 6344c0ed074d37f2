#include "tavu/CBase64InStream.h"

#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/IURI.h"

#include <algorithm>
#include <cstring>

namespace tavu {

namespace {

constexpr std::int32_t CopyBufferSize = 1024;
constexpr unsigned NotInAlphabet = 128;

unsigned valueOf(std::uint8_t c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return NotInAlphabet;
}

} // namespace

CBase64InStream::CBase64InStream(IInStream* source, IMemoryManager* memoryManager)
    : source_(source)
{
    if (memoryManager) memoryManager_ = memoryManager;
    else memoryManager_ = createMemoryManager();
    P<IMemoryBlock> block = memoryManager_->allocate(InitialBufferSize);
    block->setSize(0);
    decoded_ = P<CMemoryIOStream>::adopt(new CMemoryIOStream(block.get(), nullptr));
}

CBase64InStream::~CBase64InStream()
{
    decoded_.reset();
    memoryManager_.reset();
    source_.reset();
}

std::int64_t CBase64InStream::getPosition() { return position_; }
std::int64_t CBase64InStream::getSize() { return -1; }
bool CBase64InStream::isClosed() { return source_->isClosed(); }
void CBase64InStream::close() { source_->close(); }
P<IURI> CBase64InStream::getURI() { return source_->getURI(); }

bool CBase64InStream::isEndOfStream()
{
    return source_->isEndOfStream() && decoded_->isEndOfStream();
}

std::int32_t CBase64InStream::read(void* buffer, std::int32_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t total = 0;
    while (count > 0 && !isEndOfStream()) {
        if (decoded_->isEndOfStream() && !source_->isEndOfStream()) decodeSource(count);
        std::int32_t n = decoded_->read(out, count);
        out += n;
        count -= n;
        total += n;
    }
    position_ += total;
    return total;
}

void CBase64InStream::readFully(void* buffer, std::int32_t count) { read(buffer, count); }
std::int32_t CBase64InStream::readSome(void* buffer, std::int32_t count) { return read(buffer, count); }

std::int32_t CBase64InStream::skip(std::int32_t count)
{
    std::int32_t total = 0;
    while (count > 0 && !isEndOfStream()) {
        if (decoded_->isEndOfStream() && !source_->isEndOfStream()) decodeSource(count);
        std::int32_t n = decoded_->skip(count);
        count -= n;
        total += n;
        position_ += n;
    }
    return total;
}

void CBase64InStream::skipFully(std::int32_t count) { skip(count); }
std::int32_t CBase64InStream::skipSome(std::int32_t count) { return skip(count); }

void CBase64InStream::decodeSource(std::int32_t minimum)
{
    decoded_->clear();
    P<IMemoryBlock> scratchBlock = memoryManager_->allocate(std::max(InitialBufferSize, minimum));
    scratchBlock->setSize(0);
    P<CMemoryIOStream> scratch = P<CMemoryIOStream>::adopt(new CMemoryIOStream(scratchBlock.get(), nullptr));
    scratch->copyFrom(source_.get(), nullptr, CopyBufferSize, nullptr);

    const std::uint8_t* text = scratchBlock->getConstData();
    std::int32_t size = scratchBlock->getSize();
    const void* nul = size > 0 ? std::memchr(text, 0, static_cast<std::size_t>(size)) : nullptr;
    std::int64_t length = nul ? static_cast<const std::uint8_t*>(nul) - text : size;

    // Decoded straight into the buffer's block: the result is never copied.
    P<IMemoryBlock> target = decoded_->getMemoryBlock();
    target->setSize(static_cast<std::int32_t>(length * 6 / 8));
    std::uint8_t* bytes = target->getData();
    std::size_t out = 0;
    unsigned v[4];
    std::int64_t i = 0;
    for (; i + 4 <= length; i += 4) {
        for (int k = 0; k < 4; ++k) v[k] = valueOf(text[i + k]);
        bytes[out++] = static_cast<std::uint8_t>((v[0] << 2) | (v[1] >> 4));
        bytes[out++] = static_cast<std::uint8_t>((v[1] << 4) | (v[2] >> 2));
        bytes[out++] = static_cast<std::uint8_t>((v[2] << 6) | v[3]);
    }
    std::int64_t rest = length - i;
    for (int k = 0; k < rest; ++k) v[k] = valueOf(text[i + k]);
    if (rest >= 2) bytes[out++] = static_cast<std::uint8_t>((v[0] << 2) | (v[1] >> 4));
    if (rest == 3) bytes[out++] = static_cast<std::uint8_t>((v[1] << 4) | (v[2] >> 2));
    decoded_->seek(0);
}

} // namespace tavu
