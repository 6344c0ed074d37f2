#include "tavu/CException.h"

#include "tavu/stringConv.h"

#include <cstring>
#include <string>

namespace tavu {

namespace {

// This thread's copy of the last converted message. Kept in one place so that it can move to
// the library's thread-local storage.
const char* keepThreadText(const std::uint8_t* bytes, std::int32_t length)
{
    thread_local std::string text;
    text.assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return text.c_str();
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
