#include "device/SectorCodes.h"

#include <array>
#include <cstring>

namespace {

constexpr std::uint32_t kEdcPolynomial = 0xD8018001;  // reflected (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1)
constexpr std::uint32_t kScrambledBytes = kRawSectorBytes - 12;
constexpr std::uint32_t kPOffset = 2076, kQOffset = 2248;
constexpr std::uint32_t kPBytes = 2064, kQBytes = 2236;

constexpr std::array<std::uint32_t, 256> makeEdcTable()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r >> 1) ^ ((r & 1) ? kEdcPolynomial : 0);
        t[i] = r;
    }
    return t;
}

// x times 2 in GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1.
constexpr std::uint8_t times2(std::uint8_t x)
{
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1D : 0));
}

constexpr std::array<std::uint16_t, 256> makeParityTable()
{
    std::array<std::uint16_t, 256> t{};
    for (std::uint32_t x = 0; x < 256; ++x) {
        const std::uint8_t two = times2(static_cast<std::uint8_t>(x));
        const std::uint8_t three = static_cast<std::uint8_t>(two ^ x);
        t[x] = static_cast<std::uint16_t>(three << 8 | two);
    }
    return t;
}

std::array<std::uint8_t, kScrambledBytes> makeScrambler()
{
    std::array<std::uint8_t, kScrambledBytes> s{};
    std::uint32_t shift = 1;
    for (std::uint32_t i = 0; i < kScrambledBytes; ++i) {
        std::uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            byte |= static_cast<std::uint8_t>((shift & 1) << bit);
            const std::uint32_t feedback = (shift ^ (shift >> 1)) & 1;
            shift = (shift >> 1) | (feedback << 14);
        }
        s[i] = byte;
    }
    return s;
}

constexpr auto kEdcTable = makeEdcTable();
constexpr auto kParityTable = makeParityTable();
const auto kScrambler = makeScrambler();

inline std::uint16_t parityStep(std::uint16_t w, std::uint8_t d)
{
    return static_cast<std::uint16_t>(((w & 0xFF) << 8) ^ kParityTable[(w >> 8) ^ d]);
}

std::uint8_t bcd(std::int32_t value) { return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10)); }

void storeEdc(std::uint8_t* at, std::uint32_t edc)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(edc >> (8 * i));
}

} // namespace

std::uint32_t ComputeSectorEdc(const std::uint8_t* data, std::uint32_t length)
{
    std::uint32_t r = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        r = (r >> 8) ^ kEdcTable[(r ^ data[i]) & 0xFF];
    return r;
}

std::uint16_t ComputeEccPParity(const std::uint8_t* base, std::uint32_t, std::uint32_t start, std::uint32_t count,
                                std::uint32_t stride)
{
    std::uint16_t w = 0;
    for (std::uint32_t i = 0, at = start; i < count; ++i, at += stride)
        w = parityStep(w, base[at]);
    return w;
}

std::uint16_t ComputeEccQParity(const std::uint8_t* base, std::uint32_t limit, std::uint32_t start,
                                std::uint32_t count, std::uint32_t stride)
{
    std::uint16_t w = 0;
    for (std::uint32_t i = 0, at = start % limit; i < count; ++i, at = (at + stride) % limit)
        w = parityStep(w, base[at]);
    return w;
}

void WriteSectorHeader(std::uint8_t* sector, std::int32_t lba, std::uint8_t mode)
{
    sector[0] = 0;
    std::memset(sector + 1, 0xFF, 10);
    sector[11] = 0;
    const std::int32_t n = lba + 150;
    sector[12] = bcd(n / 4500);
    sector[13] = bcd(n % 4500 / 75);
    sector[14] = bcd(n % 75);
    sector[15] = mode;
}

void ComputeSectorEcc(std::uint8_t* sector)
{
    std::uint8_t* base = sector + 12;
    for (std::uint32_t c = 0; c < 86; ++c) {
        const std::uint16_t w = ComputeEccPParity(base, kPBytes, c, 24, 86);
        sector[kPOffset + c] = static_cast<std::uint8_t>(w >> 8);
        sector[kPOffset + 86 + c] = static_cast<std::uint8_t>(w);
    }
    for (std::uint32_t k = 0; k < 52; ++k) {
        const std::uint32_t start = 86 * (k / 2) + (k % 2);
        const std::uint16_t w = ComputeEccQParity(base, kQBytes, start, 43, 88);
        sector[kQOffset + k] = static_cast<std::uint8_t>(w >> 8);
        sector[kQOffset + 52 + k] = static_cast<std::uint8_t>(w);
    }
}

void EncodeMode1Sector(std::uint8_t* sector)
{
    storeEdc(sector + 2064, ComputeSectorEdc(sector, 2064));
    std::memset(sector + 2068, 0, 8);
    ComputeSectorEcc(sector);
}

void EncodeMode2Form1Sector(std::uint8_t* sector)
{
    storeEdc(sector + 2072, ComputeSectorEdc(sector + 16, 2056));
    std::uint8_t header[4];
    std::memcpy(header, sector + 12, 4);
    std::memset(sector + 12, 0, 4);
    ComputeSectorEcc(sector);
    std::memcpy(sector + 12, header, 4);
}

void EncodeMode2Form2Sector(std::uint8_t* sector)
{
    storeEdc(sector + 2348, ComputeSectorEdc(sector + 16, 2332));
}

void ScrambleSector(std::uint8_t* sector)
{
    // 585 words, 16 at a time (2340 = 36 x 64 + 36): the compiler keeps a block in registers.
    std::uint8_t* data = sector + 12;
    const std::uint8_t* key = kScrambler.data();
    constexpr std::uint32_t kBlock = 64;
    std::uint32_t i = 0;
    for (; i + kBlock <= kScrambledBytes; i += kBlock) {
        std::uint32_t words[16], keys[16];
        std::memcpy(words, data + i, kBlock);
        std::memcpy(keys, key + i, kBlock);
        for (int w = 0; w < 16; ++w)
            words[w] ^= keys[w];
        std::memcpy(data + i, words, kBlock);
    }
    for (; i < kScrambledBytes; i += 4) {
        std::uint32_t word, k;
        std::memcpy(&word, data + i, 4);
        std::memcpy(&k, key + i, 4);
        word ^= k;
        std::memcpy(data + i, &word, 4);
    }
}
