#pragma once
// Bytes as hexadecimal text and back.
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IMemoryBlock;

// 0 to 15 for "0"-"9", "A"-"F" and "a"-"f"; -1 for any other character.
inline std::int32_t hexDigitValue(std::uint32_t c)
{
    if (c >= '0' && c <= '9') return static_cast<std::int32_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::int32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::int32_t>(c - 'a' + 10);
    return -1;
}

// Decodes pairs of hexadecimal digits into the block from byte `offset` on; an odd last
// character is ignored. The block is first sized to offset + pairs. A character that is no
// hexadecimal digit throws CParseError; the block keeps its new size and the bytes so far.
void parseHexBytes(const String& text, IMemoryBlock* block, std::int32_t offset);

// Two lower-case digits per byte, without separators.
String bytesToHexString(const std::uint8_t* data, std::int32_t count);

} // namespace tavu
