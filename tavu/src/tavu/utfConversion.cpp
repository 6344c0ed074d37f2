#include "tavu/utfConversion.h"

#include "tavu/charEncodings.h"

#include <cstring>
#include <cwchar>

namespace tavu {

namespace {

// Two passes: measure in the target, then encode into a buffer of exactly that size plus the
// target's terminator.
std::int32_t measure(const ICharEncoding& from, const ICharEncoding& to, const std::uint8_t* in, std::int32_t len)
{
    std::int32_t bytes = 0;
    std::uint32_t c;
    for (std::int32_t pos = from.decodeNext(c, in, len, 0); pos >= 0; pos = from.decodeNext(c, in, len, pos))
        bytes += to.getEncodedSize(c);
    return bytes;
}

void fill(const ICharEncoding& from, const ICharEncoding& to, const std::uint8_t* in, std::int32_t len,
          std::uint8_t* out, std::int32_t bytes)
{
    std::int32_t at = 0;
    std::uint32_t c;
    for (std::int32_t pos = from.decodeNext(c, in, len, 0); pos >= 0; pos = from.decodeNext(c, in, len, pos))
        at = to.encode(c, out, bytes, at);
    std::memset(out + at, 0, static_cast<std::size_t>(bytes + to.getEncodedSize(0) - at));
}

std::int32_t unitsBeforeZero(const std::uint8_t* utf16)
{
    std::int32_t n = 0;
    for (;; n += 2) {
        std::uint16_t u;
        std::memcpy(&u, utf16 + n, 2);
        if (u == 0) return n;
    }
}

bool isHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

std::uint8_t* utf16ToUtf8(const void* utf16, std::int32_t byteLength, std::int32_t* outByteCount)
{
    const std::uint8_t* in = static_cast<const std::uint8_t*>(utf16);
    if (!in) byteLength = 0;
    else if (byteLength < 0) byteLength = unitsBeforeZero(in);
    const ICharEncoding& from = *getUTF16CharEncoding();
    const ICharEncoding& to = *getUTF8CharEncoding();
    std::int32_t bytes = measure(from, to, in, byteLength);
    std::uint8_t* out = new std::uint8_t[static_cast<std::size_t>(bytes) + 1];
    fill(from, to, in, byteLength, out, bytes);
    if (outByteCount) *outByteCount = bytes;
    return out;
}

std::uint16_t* utf8ToUtf16(const void* utf8, std::int32_t byteLength, std::int32_t* outByteCount)
{
    const std::uint8_t* in = static_cast<const std::uint8_t*>(utf8);
    if (!in) byteLength = 0;
    else if (byteLength < 0) byteLength = static_cast<std::int32_t>(std::strlen(reinterpret_cast<const char*>(in)));
    const ICharEncoding& from = *getUTF8CharEncoding();
    const ICharEncoding& to = *getUTF16CharEncoding();
    std::int32_t bytes = measure(from, to, in, byteLength);
    std::uint16_t* out = new std::uint16_t[static_cast<std::size_t>(bytes) / 2 + 1];
    fill(from, to, in, byteLength, reinterpret_cast<std::uint8_t*>(out), bytes);
    if (outByteCount) *outByteCount = bytes;
    return out;
}

std::string wstringToUtf8(std::wstring text)
{
    std::int32_t units = static_cast<std::int32_t>(std::wcslen(text.c_str()));
    std::int32_t bytes = 0;
    std::uint8_t* out = utf16ToUtf8(text.c_str(), units * 2, &bytes);
    std::string result(reinterpret_cast<const char*>(out));
    delete[] out;
    return result;
}

std::wstring utf8ToWstring(std::string utf8)
{
    std::uint16_t* out = utf8ToUtf16(utf8.c_str(), -1, nullptr);
    std::wstring result(reinterpret_cast<const wchar_t*>(out));
    delete[] out;
    return result;
}

std::int32_t utf8OffsetToUtf16Index(const std::string&, const std::wstring& wide, std::int32_t byteOffset)
{
    if (byteOffset == 0) return 0;
    std::int32_t bytes = 0;
    const std::int32_t n = static_cast<std::int32_t>(wide.size());
    for (std::int32_t i = 0; i < n;) {
        std::uint32_t u = static_cast<std::uint16_t>(wide[i]);
        std::int32_t units = 1;
        std::int32_t size;
        if (isHigh(u) && i + 1 < n && isLow(static_cast<std::uint16_t>(wide[i + 1]))) {
            units = 2;
            size = 4;
        } else if (isHigh(u) || isLow(u)) {
            size = 0;
        } else {
            size = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
        bytes += size;
        i += units;
        if (bytes == byteOffset) return i;
        if (bytes > byteOffset) return -1;
    }
    return -1;
}

} // namespace tavu
