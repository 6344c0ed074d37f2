#include "device/SectorCodes.h"

#include "device/SectorCodesVector.h"

#include <array>
#include <atomic>
#include <cstring>

namespace {

constexpr std::uint32_t kEdcPolynomial = 0xD8018001;  // reflected (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1)
constexpr std::uint32_t kScrambledBytes = kRawSectorBytes - 12;
constexpr std::uint32_t kPOffset = 2076, kQOffset = 2248;
constexpr std::uint32_t kPBytes = 2064, kQBytes = 2236;

// Sixteen tables for sixteen bytes a step: table k gives the remainder of a byte followed by k
// zero bytes, so one step folds four 32-bit words into the remainder with independent lookups.
constexpr std::uint32_t kEdcStep = 16;

constexpr std::array<std::array<std::uint32_t, 256>, kEdcStep> makeEdcTables()
{
    std::array<std::array<std::uint32_t, 256>, kEdcStep> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r >> 1) ^ ((r & 1) ? kEdcPolynomial : 0);
        t[0][i] = r;
    }
    for (std::uint32_t k = 1; k < kEdcStep; ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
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

constexpr auto kEdcTables = makeEdcTables();
constexpr auto kParityTable = makeParityTable();
const auto kScrambler = makeScrambler();

constexpr std::uint32_t kPColumns = 86, kPRows = 24;
constexpr std::uint32_t kQDiagonals = 52, kQLength = 43, kQStride = 88;

// Where each Q diagonal's bytes lie, step by step across all 52 diagonals, so that the
// sector's Q pass runs 52 independent parity chains side by side without a division.
std::array<std::uint16_t, kQDiagonals * kQLength> makeQOffsets()
{
    std::array<std::uint16_t, kQDiagonals * kQLength> at{};
    for (std::uint32_t k = 0; k < kQDiagonals; ++k) {
        std::uint32_t offset = (kPColumns * (k / 2) + (k % 2)) % kQBytes;
        for (std::uint32_t i = 0; i < kQLength; ++i) {
            at[i * kQDiagonals + k] = static_cast<std::uint16_t>(offset);
            offset += kQStride;
            if (offset >= kQBytes)
                offset -= kQBytes;
        }
    }
    return at;
}

const auto kQOffsets = makeQOffsets();

inline std::uint16_t parityStep(std::uint16_t w, std::uint8_t d)
{
    return static_cast<std::uint16_t>(((w & 0xFF) << 8) ^ kParityTable[(w >> 8) ^ d]);
}

// A little-endian word: the sector's bytes in memory order.
inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint8_t bcd(std::int32_t value) { return static_cast<std::uint8_t>((value / 10) << 4 | (value % 10)); }

void storeEdc(std::uint8_t* at, std::uint32_t edc)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(edc >> (8 * i));
}

SectorCodeForm widestParity(SectorCodeForm widest)
{
    if (widest >= SectorCodeForm::Vector256 && sectorcodes::ProcessorHasWideParity())
        return SectorCodeForm::Vector256;
    if (widest >= SectorCodeForm::Vector128 && sectorcodes::ProcessorHasVectorParity())
        return SectorCodeForm::Vector128;
    return SectorCodeForm::Plain;
}

std::atomic<SectorCodeForm> parityForm{widestParity(SectorCodeForm::Vector256)};
std::atomic<bool> vectorEdc{sectorcodes::ProcessorHasVectorEdc()};

std::uint32_t plainEdc(const std::uint8_t* data, std::uint32_t length, std::uint32_t r)
{
    const auto& t = kEdcTables;
    std::uint32_t i = 0;
    // Byte j of the step is followed by 15 - j more bytes of it: table 15 - j.
    auto fold = [&t](std::uint32_t word, std::uint32_t last) {
        return t[last][word & 0xFF] ^ t[last - 1][(word >> 8) & 0xFF] ^ t[last - 2][(word >> 16) & 0xFF] ^
               t[last - 3][word >> 24];
    };
    for (; i + kEdcStep <= length; i += kEdcStep) {
        const std::uint32_t a = load32(data + i) ^ r;
        r = fold(a, 15) ^ fold(load32(data + i + 4), 11) ^ fold(load32(data + i + 8), 7) ^
            fold(load32(data + i + 12), 3);
    }
    for (; i < length; ++i)
        r = (r >> 8) ^ t[0][(r ^ data[i]) & 0xFF];
    return r;
}

} // namespace

void UseSectorCodeForm(SectorCodeForm widest)
{
    parityForm = widestParity(widest);
    vectorEdc = widest != SectorCodeForm::Plain && sectorcodes::ProcessorHasVectorEdc();
}

SectorCodeForm SectorParityForm() { return parityForm.load(std::memory_order_relaxed); }
bool SectorEdcIsVector() { return vectorEdc.load(std::memory_order_relaxed); }

std::uint32_t ComputeSectorEdc(const std::uint8_t* data, std::uint32_t length)
{
    if (SectorEdcIsVector()) {
        std::uint8_t folded[16];
        if (const std::uint32_t n = sectorcodes::FoldSectorEdc(data, length, folded))
            return plainEdc(data + n, length - n, plainEdc(folded, sizeof folded, 0));
    }
    return plainEdc(data, length, 0);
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
    std::uint32_t at = start % limit;
    for (std::uint32_t i = 0; i < count; ++i) {
        w = parityStep(w, base[at]);
        at += stride % limit;
        if (at >= limit)
            at -= limit;
    }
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

// Four parity chains in one 32-bit word, one byte each: the chain's state is a high and a low
// byte, and a step with data byte d is x = high ^ d, high = low ^ 3x, low = 2x in GF(2^8).
inline std::uint32_t times2x4(std::uint32_t x)
{
    return ((x & 0x7F7F7F7Fu) << 1) ^ (((x >> 7) & 0x01010101u) * 0x1Du);
}

void ComputeSectorEcc(std::uint8_t* sector)
{
    switch (SectorParityForm()) {
    case SectorCodeForm::Vector256:
        sectorcodes::ComputeSectorEccWide(sector);
        return;
    case SectorCodeForm::Vector128:
        sectorcodes::ComputeSectorEccVector(sector);
        return;
    default:
        break;
    }
    const std::uint8_t* base = sector + 12;
    // P: 86 columns of 24 bytes, four columns a word; the last word's two extra columns read
    // bytes past the last row, inside the sector, and are dropped.
    constexpr std::uint32_t kPWords = (kPColumns + 3) / 4;
    std::uint32_t high[kPWords] = {}, low[kPWords] = {};
    for (std::uint32_t row = 0; row < kPRows; ++row) {
        const std::uint8_t* bytes = base + row * kPColumns;
        for (std::uint32_t w = 0; w < kPWords; ++w) {
            const std::uint32_t x = high[w] ^ load32(bytes + 4 * w);
            const std::uint32_t two = times2x4(x);
            high[w] = low[w] ^ two ^ x;
            low[w] = two;
        }
    }
    // Lane order is memory order, so the words' bytes are the columns' parity bytes.
    std::memcpy(sector + kPOffset, high, kPColumns);
    std::memcpy(sector + kPOffset + kPColumns, low, kPColumns);

    // Q: 52 diagonals of 43 bytes; diagonals 2m and 2m + 1 read neighbouring bytes, which never
    // straddle the wrap (every even diagonal's offset is even), so two pairs make a word.
    constexpr std::uint32_t kQWords = kQDiagonals / 4;
    std::uint32_t qHigh[kQWords] = {}, qLow[kQWords] = {};
    const std::uint16_t* at = kQOffsets.data();
    for (std::uint32_t i = 0; i < kQLength; ++i, at += kQDiagonals) {
        for (std::uint32_t w = 0; w < kQWords; ++w) {
            std::uint8_t pairs[4];
            std::memcpy(pairs, base + at[4 * w], 2);
            std::memcpy(pairs + 2, base + at[4 * w + 2], 2);
            const std::uint32_t x = qHigh[w] ^ load32(pairs);
            const std::uint32_t two = times2x4(x);
            qHigh[w] = qLow[w] ^ two ^ x;
            qLow[w] = two;
        }
    }
    std::memcpy(sector + kQOffset, qHigh, kQDiagonals);
    std::memcpy(sector + kQOffset + kQDiagonals, qLow, kQDiagonals);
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
