#include "tavu/CException.h"

#include "tavu/CCastError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CThreadLocalStorage.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"

#include <cstring>

namespace tavu {

namespace {

// This thread's copy of the last converted message: a memory block kept as the thread's
// object in the registry's thread-local storage, reused by the next call.
const char* keepThreadText(const std::uint8_t* bytes, std::int32_t length)
{
    IThreadLocalStorage* storage = getThreadLocalStorage().get();
    IBase* kept = storage->getObject();
    IMemoryBlock* block = dynamicCast<IMemoryBlock>(kept);
    if (kept && !block) throw CCastError(kept, typeid(IMemoryBlock));
    if (!block) {
        P<IMemoryBlock> fresh = makeMemoryBlock(__FILE__, __LINE__, length + 1);
        storage->setObject(fresh.get());
        block = fresh.get();
    }
    block->setSize(length + 1);
    std::uint8_t* data = block->getData();
    std::memcpy(data, bytes, static_cast<std::size_t>(length));
    data[length] = 0;
    return reinterpret_cast<const char*>(data);
}

} // namespace

CException::CException(const String& message, const String& typeName) : typeName_(typeName), message_(message) {}

const char* CException::what() const noexcept
{
    try {
        if (message_->isInEncoding(EncodingIdCodePage) && message_->hasTerminatedBuffer())
            return reinterpret_cast<const char*>(message_.data());
        String narrow = toCodePage(message_);
        return keepThreadText(narrow.data(), narrow.byteLength());
    } catch (...) {
        return "tavu::CException";
    }
}

String CException::getTypeName() const { return typeName_; }
String CException::getMessage() const { return message_; }

P<CException> CException::clone() const
{
    return P<CException>::adopt(new CException(message_, typeName_));
}

} // namespace tavu
