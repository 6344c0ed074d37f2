#include "tavu/CStringInStream.h"

#include "tavu/CMemoryBlock.h"
#include "tavu/IURI.h"

#include <cstring>
#include <cwchar>

namespace tavu {

CStringInStream::CStringInStream(const char* text)
{
    setText(text, text ? static_cast<std::int32_t>(std::strlen(text)) : 0);
}

CStringInStream::CStringInStream(const wchar_t* text)
{
    setText(text, text ? static_cast<std::int32_t>(std::wcslen(text) * sizeof(wchar_t)) : 0);
}

void CStringInStream::setText(const void* bytes, std::int32_t byteCount)
{
    P<IMemoryBlock> block = P<IMemoryBlock>::adopt(new CMemoryBlock(byteCount, static_cast<const std::uint8_t*>(bytes)));
    buffer_ = P<CMemoryIOStream>::adopt(new CMemoryIOStream(block.get(), nullptr));
}

std::int64_t CStringInStream::getPosition() { return buffer_->getPosition(); }
std::int64_t CStringInStream::getSize() { return buffer_->getSize(); }
bool CStringInStream::isClosed() { return buffer_->isClosed(); }
void CStringInStream::close() { buffer_->close(); }
P<IURI> CStringInStream::getURI() { return nullptr; }
void CStringInStream::readFully(void* buffer, std::int32_t count) { buffer_->readFully(buffer, count); }
std::int32_t CStringInStream::read(void* buffer, std::int32_t count) { return buffer_->read(buffer, count); }
std::int32_t CStringInStream::readSome(void* buffer, std::int32_t count) { return buffer_->readSome(buffer, count); }
void CStringInStream::skipFully(std::int32_t count) { buffer_->skipFully(count); }
std::int32_t CStringInStream::skip(std::int32_t count) { return buffer_->skip(count); }
std::int32_t CStringInStream::skipSome(std::int32_t count) { return buffer_->skipSome(count); }
bool CStringInStream::isEndOfStream() { return buffer_->isEndOfStream(); }

} // namespace tavu
