#include "regex/utfConv.h"

#include <cstddef>
#include <cstdint>

namespace regex {

namespace {

bool isHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code point of the well-formed sequence at `p` and its length; length 0 when the bytes
// there start no well-formed sequence (overlong forms and surrogates included).
std::uint32_t decodeUtf8(const unsigned char* p, std::size_t available, std::size_t& length)
{
    length = 0;
    const unsigned char b = p[0];
    std::size_t n;
    std::uint32_t c;
    std::uint32_t minimum;
    if (b < 0x80) { length = 1; return b; }
    if (b >= 0xC2 && b <= 0xDF) { n = 2; c = b & 0x1F; minimum = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; c = b & 0x0F; minimum = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; c = b & 0x07; minimum = 0x10000; }
    else return 0;
    if (available < n) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    length = n;
    return c;
}

} // namespace

std::string wstringToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size() && text[i] != 0; ++i) {
        const auto u = static_cast<std::uint32_t>(static_cast<std::uint16_t>(text[i]));
        if (isHigh(u) && i + 1 < text.size() && isLow(static_cast<std::uint16_t>(text[i + 1]))) {
            const auto low = static_cast<std::uint32_t>(static_cast<std::uint16_t>(text[i + 1]));
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else if (!isHigh(u) && !isLow(u)) {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::wstring utf8ToWstring(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size && p[i] != 0;) {
        std::size_t length = 0;
        const std::uint32_t c = decodeUtf8(p + i, size - i, length);
        if (length == 0) {
            ++i;
            continue;
        }
        i += length;
        if (c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

} // namespace regex
