#include "tavu/CMacAddress.h"

#include "tavu/CException.h"
#include "tavu/CStringFormat.h"
#include "tavu/StringReader.h"
#include "tavu/hexBytes.h"

#include <cstring>

namespace tavu {

namespace {

constexpr std::int32_t SeparatedLength = 17;
constexpr std::int32_t PlainLength = 12;

[[noreturn]] void throwParseError(const String& text)
{
    CStringFormat message(String("Could not parse mac address '%s'"));
    message << text;
    throw CException(message.str(), String::emptyUTF8());
}

} // namespace

CMacAddress::CMacAddress(const std::uint8_t (&bytes)[ByteCount])
{
    std::memcpy(bytes_, bytes, ByteCount);
}

CMacAddress::CMacAddress(const String& text)
{
    std::int32_t length = text.length();
    if (length != SeparatedLength && length != PlainLength) throwParseError(text);
    std::uint32_t chars[SeparatedLength];
    StringReader reader(text.get());
    for (std::int32_t i = 0; i < length; ++i) reader.next(chars[i]);

    // Either separator splits the text into six 2-character fields, with "-" taking
    // precedence when both occur; the digits of field k then stand at 3k and 3k + 1.
    std::int32_t stride = 2;
    if (length == SeparatedLength) {
        bool hasDash = false;
        bool hasColon = false;
        for (std::int32_t i = 0; i < length; ++i) {
            hasDash = hasDash || chars[i] == '-';
            hasColon = hasColon || chars[i] == ':';
        }
        if (!hasDash && !hasColon) throwParseError(text);
        std::uint32_t separator = hasDash ? '-' : ':';
        for (std::int32_t i = 0; i < length; ++i)
            if ((chars[i] == separator) != (i % 3 == 2)) throwParseError(text);
        stride = 3;
    }
    for (std::int32_t k = 0; k < ByteCount; ++k) {
        std::int32_t high = hexDigitValue(chars[k * stride]);
        std::int32_t low = hexDigitValue(chars[k * stride + 1]);
        if (high < 0 || low < 0) throwParseError(text);
        bytes_[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
}

String CMacAddress::toString() const
{
    CStringFormat format(String("%.2X-%.2X-%.2X-%.2X-%.2X-%.2X"));
    for (std::uint8_t byte : bytes_) format.addInt32(byte);
    return format.str();
}

} // namespace tavu
