#include "tavu/hexBytes.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/stringConv.h"

#include <cstdint>
#include <limits>

namespace tavu {

namespace {
constexpr char LowerDigits[] = "0123456789abcdef";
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
