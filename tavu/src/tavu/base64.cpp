#include "tavu/base64.h"

#include "tavu/CMemoryBlock.h"
#include "tavu/stringConv.h"

#include <string>

namespace tavu {

namespace {

const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::uint32_t indexOf(char c)
{
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return 0;
}

} // namespace

String base64Encode(const void* data, std::int32_t count)
{
    const auto* b = static_cast<const std::uint8_t*>(data);
    const std::int32_t n = count > 0 ? count : 0;
    std::string out;
    out.reserve(static_cast<std::size_t>(4 * (n / 3 + 1)));
    std::int32_t i = 0;
    for (; i + 3 <= n; i += 3) {
        out += Alphabet[b[i] >> 2];
        out += Alphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        out += Alphabet[((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)];
        out += Alphabet[b[i + 2] & 63];
    }
    if (n - i == 1) {
        out += Alphabet[b[i] >> 2];
        out += Alphabet[(b[i] & 3) << 4];
        out += "==";
    } else if (n - i == 2) {
        out += Alphabet[b[i] >> 2];
        out += Alphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
        out += Alphabet[(b[i + 1] & 15) << 2];
        out += '=';
    }
    return fromLatin1(out.data(), static_cast<std::int32_t>(out.size()));
}

P<IMemoryBlock> base64Decode(const char* text, std::int32_t length)
{
    const std::int32_t groups = length > 0 ? length / 4 : 0;
    P<CMemoryBlock> block = P<CMemoryBlock>::adopt(new CMemoryBlock(3 * groups, nullptr));
    std::uint8_t* out = groups > 0 ? block->getData() : nullptr;
    std::int32_t size = 0;
    for (std::int32_t g = 0; g < groups; ++g) {
        const char* q = text + 4 * g;
        const std::uint32_t a = indexOf(q[0]), b = indexOf(q[1]), c = indexOf(q[2]), d = indexOf(q[3]);
        out[size++] = static_cast<std::uint8_t>((a << 2) + ((b >> 4) & 3));
        if (q[2] == '=') continue;
        out[size++] = static_cast<std::uint8_t>((b << 4) + ((c >> 2) & 15));
        if (q[3] == '=') continue;
        out[size++] = static_cast<std::uint8_t>((c << 6) + d);
    }
    block->setSize(size);
    return block;
}

} // namespace tavu
