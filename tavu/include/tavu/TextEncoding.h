#pragma once
#include <cstdint>

namespace tavu {

// The encoding a text reader assumes for bytes that carry no byte-order mark.
enum class TextEncoding : std::int32_t {
    CodePage = 0,
    Latin1 = 1,
    UTF8 = 2,
    // In the machine's byte order.
    UTF16 = 3,
    UTF32 = 4,
};

// What the first bytes of a text announce.
enum class ByteOrderMark : std::int32_t {
    None = 0,
    UTF8 = 1,
    UTF16BigEndian = 2,
    UTF16LittleEndian = 3,
    UTF32BigEndian = 4,
    UTF32LittleEndian = 5,
    UTF7 = 6,
    UTF1 = 7,
    UTFEBCDIC = 8,
    SCSU = 9,
    BOCU1 = 10,
    GB18030 = 11,
};

} // namespace tavu
