#include "tavu/hexBytes.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/CParseError.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/StringReader.h"
#include "tavu/stringConv.h"

#include <cstdint>
#include <limits>

namespace tavu {

namespace {
constexpr char LowerDigits[] = "0123456789abcdef";
}

void parseHexBytes(const String& text, IMemoryBlock* block, std::int32_t offset)
{
    if (!block) throw CInvalidArgError("block", "parseHexBytes", nullptr, nullptr);
    std::int32_t n = text.length() / 2;
    if (offset < 0 || offset > std::numeric_limits<std::int32_t>::max() - n)
        throw CInvalidArgError("offset", "parseHexBytes", nullptr, nullptr);
    block->setSize(offset + n);
    // A block over a buffer it does not own gets its own copy before it is written.
    block->ensureOwnBuffer();
    std::uint8_t* out = block->getData() + offset;
    StringReader reader(text.get());
    for (std::int32_t k = 0; k < n; ++k) {
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        reader.next(first);
        reader.next(second);
        std::int32_t high = hexDigitValue(first);
        std::int32_t low = hexDigitValue(second);
        if (high < 0 || low < 0) throw CParseError("Error parsing hex data.");
        out[k] = static_cast<std::uint8_t>(high * 16 + low);
    }
}

String bytesToHexString(const std::uint8_t* data, std::int32_t count)
{
    if (count <= 0) return String::emptyUTF8();
    if (count > (std::numeric_limits<std::int32_t>::max() - 1) / 2)
        throw CInvalidArgError("count", "bytesToHexString", nullptr, nullptr);
    char* text = new char[2 * static_cast<std::size_t>(count) + 1];
    for (std::int32_t i = 0; i < count; ++i) {
        text[2 * i] = LowerDigits[data[i] >> 4];
        text[2 * i + 1] = LowerDigits[data[i] & 15];
    }
    text[2 * count] = 0;
    return adoptCodePage(text);
}

} // namespace tavu
