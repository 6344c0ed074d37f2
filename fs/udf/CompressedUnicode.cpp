/*
 * Converts between wide characters and byte strings whose first byte selects one or two bytes per
 * character. Decoding a d-string runs the raw conversion into a temporary buffer and trims the
 * result.
 */
#include "fs/udf/CompressedUnicode.h"

#include <vector>

namespace fs::udf {

int UncompressUnicode(std::uint64_t count, const std::uint8_t* bytes, wchar_t* out)
{
    if (count == 0)
        return 0;
    const std::uint8_t compression = bytes[0];
    if (compression != 8 && compression != 16)
        return -1;
    if (count < 2)
        return 0;
    int n = 0;
    if (compression == 8) {
        for (std::uint64_t i = 1; i < count; ++i)
            out[n++] = wchar_t(bytes[i]);
        return n;
    }
    // The bytes 16, 0x30, 0x42, 0x30 give 0x3042 and then 0x3000.
    for (std::uint64_t i = 1; i < count; i += 2) {
        const unsigned high = bytes[i];
        const unsigned low = i + 1 < count ? bytes[i + 1] : 0;
        out[n++] = wchar_t(high << 8 | low);
    }
    return n;
}

int CompressUnicode(std::uint64_t count, int compression, const wchar_t* characters, std::uint8_t* out)
{
    if (compression != 8 && compression != 16)
        return -1;
    out[0] = std::uint8_t(compression);
    std::uint8_t* at = out + 1;
    for (std::uint64_t i = 0; i < count; ++i) {
        // Only the low 16 bits of a character are kept, whatever the width of wchar_t.
        const unsigned c = unsigned(characters[i]) & 0xFFFFu;
        if (compression == 16)
            *at++ = std::uint8_t(c >> 8);
        *at++ = std::uint8_t(c);
    }
    return int(at - out);
}

std::wstring DecodeDString(const std::uint8_t* bytes, std::uint64_t count)
{
    if (count == 0)
        return {};
    // One element per byte is always enough, since the identifier byte yields no character.
    std::vector<wchar_t> text(static_cast<std::size_t>(count));
    const int n = UncompressUnicode(count, bytes, text.data());
    if (n <= 0)
        return {};
    std::wstring out(text.data(), std::size_t(n));
    if (const std::size_t zero = out.find(L'\0'); zero != std::wstring::npos)
        out.resize(zero);
    return out;
}

} // namespace fs::udf
