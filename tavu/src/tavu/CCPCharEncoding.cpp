#include "tavu/CCPCharEncoding.h"

#include "tavu/CMethodNotImplementedError.h"
#include "tavu/IString.h"
#include "tavu/win32/codePage.h"

#include <cstring>

namespace tavu {

namespace {

// Encoding goes through the same system code page as decoding, so that what is written
// reads back as the same character.
constexpr std::int32_t ScratchSize = 8;

std::int32_t toMultibyte(std::uint32_t c, char* out, std::int32_t room)
{
    return win32::wcharToCodePageChars(static_cast<std::uint16_t>(c), out, room);
}

[[noreturn]] void noBackwardDecoding(const IBase* encoding)
{
    throw CMethodNotImplementedError(String(), const_cast<IBase*>(encoding), nullptr);
}

} // namespace

std::uint32_t CCPCharEncoding::getId() const { return EncodingIdCodePage; }
const char* CCPCharEncoding::getName() const { return "CodePage"; }
std::int32_t CCPCharEncoding::getMaxCharSize() const
{
    static const std::int32_t size = win32::codePageMaxCharSize();
    return size;
}

std::int32_t CCPCharEncoding::encode(std::uint32_t c, std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (c > 0xFFFF || pos < 0) return pos;
    std::int32_t room = len - pos;
    if (room < getMaxCharSize()) {
        // Convert aside first: a character that does not fit must leave nothing behind.
        char scratch[ScratchSize];
        std::int32_t n = toMultibyte(c, scratch, ScratchSize);
        if (n == 0 || n > room) return pos;
        std::memcpy(buf + pos, scratch, static_cast<std::size_t>(n));
        return pos + n;
    }
    return pos + toMultibyte(c, reinterpret_cast<char*>(buf + pos), room);
}

std::int32_t CCPCharEncoding::getEncodedSize(std::uint32_t c) const
{
    if (c > 0xFFFF) return 0;
    char scratch[ScratchSize];
    return toMultibyte(c, scratch, ScratchSize);
}

std::int32_t CCPCharEncoding::getCharSize(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    return pos >= 0 && pos < len ? 1 : -1;
}

std::int32_t CCPCharEncoding::getTerminatedLength(const std::uint8_t* buf) const
{
    return static_cast<std::int32_t>(std::strlen(reinterpret_cast<const char*>(buf)));
}

std::int32_t CCPCharEncoding::getByteOffset(const std::uint8_t*, std::int32_t len, std::int32_t index) const
{
    return index >= 0 && index <= len ? index : -1;
}

std::int32_t CCPCharEncoding::findCharStart(const std::uint8_t*, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0) pos = 0;
    return pos < len ? pos : -1;
}

std::int32_t CCPCharEncoding::decodeAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    if (pos < 0 || pos >= len) return -1;
    c = win32::codePageCharToWChar(buf[pos]);
    return pos + 1;
}

std::int32_t CCPCharEncoding::decodeNext(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const
{
    return decodeAt(c, buf, len, pos);
}

bool CCPCharEncoding::canDecodeBackward() const { return false; }

std::int32_t CCPCharEncoding::findPrevCharStart(const std::uint8_t*, std::int32_t, std::int32_t) const
{
    noBackwardDecoding(this);
}

std::int32_t CCPCharEncoding::decodeBefore(std::uint32_t&, const std::uint8_t*, std::int32_t, std::int32_t) const
{
    noBackwardDecoding(this);
}

std::int32_t CCPCharEncoding::decodePrevious(std::uint32_t&, const std::uint8_t*, std::int32_t, std::int32_t) const
{
    noBackwardDecoding(this);
}

std::int32_t CCPCharEncoding::decodeBackward(std::uint32_t*, std::int32_t, std::int32_t&, const std::uint8_t*,
                                             std::int32_t, std::int32_t, std::int32_t*) const
{
    noBackwardDecoding(this);
}

} // namespace tavu
