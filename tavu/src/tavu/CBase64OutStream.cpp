#include "tavu/CBase64OutStream.h"

#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/IURI.h"

#include <vector>

namespace tavu {

namespace {

// RFC 4648 section 4.
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void encode(const std::uint8_t* bytes, std::int32_t n, std::vector<char>& text)
{
    text.clear();
    text.reserve(static_cast<std::size_t>((8 * static_cast<std::int64_t>(n) + 5) / 6 + 1));
    std::int32_t i = 0;
    for (; i + 3 <= n; i += 3) {
        unsigned b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
        text.push_back(Alphabet[b0 >> 2]);
        text.push_back(Alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        text.push_back(Alphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        text.push_back(Alphabet[b2 & 63]);
    }
    if (n - i == 1) {
        unsigned b0 = bytes[i];
        text.push_back(Alphabet[b0 >> 2]);
        text.push_back(Alphabet[(b0 & 3) << 4]);
    } else if (n - i == 2) {
        unsigned b0 = bytes[i], b1 = bytes[i + 1];
        text.push_back(Alphabet[b0 >> 2]);
        text.push_back(Alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        text.push_back(Alphabet[(b1 & 15) << 2]);
    }
    text.push_back('\0');
}

} // namespace

CBase64OutStream::CBase64OutStream(IOutStream* target, IMemoryManager* memoryManager)
    : target_(target)
{
    if (memoryManager) memoryManager_ = memoryManager;
    else memoryManager_ = createMemoryManager();
    P<IMemoryBlock> block = memoryManager_->allocate(InitialBufferSize);
    block->setSize(0);
    raw_ = P<CMemoryIOStream>::adopt(new CMemoryIOStream(block.get(), nullptr));
}

CBase64OutStream::~CBase64OutStream()
{
    // A stream released without a flush still delivers its text; one already flushed
    // delivers only bytes written after that flush. A destructor cannot report a failing
    // target, so such a failure is dropped here; flush reports it.
    try {
        if ((!emitted_ || raw_->getSize() > 0) && !target_->isClosed()) emit();
    } catch (...) {
    }
}

std::int64_t CBase64OutStream::getPosition() { return target_->getPosition(); }
std::int64_t CBase64OutStream::getSize() { return target_->getSize(); }
bool CBase64OutStream::isClosed() { return target_->isClosed(); }
void CBase64OutStream::close() { target_->close(); }
P<IURI> CBase64OutStream::getURI() { return target_->getURI(); }

void CBase64OutStream::write(const void* data, std::int32_t count)
{
    raw_->write(data, count);
}

std::int32_t CBase64OutStream::writeSome(const void* data, std::int32_t count)
{
    raw_->write(data, count);
    return count;
}

void CBase64OutStream::flush()
{
    if (!emitted_ || raw_->getSize() > 0) emit();
    target_->flush();
}

void CBase64OutStream::emit()
{
    P<IMemoryBlock> block = raw_->getMemoryBlock();
    std::vector<char> text;
    encode(block->getConstData(), block->getSize(), text);
    target_->write(text.data(), static_cast<std::int32_t>(text.size()));
    emitted_ = true;
    raw_->clear();
}

} // namespace tavu
