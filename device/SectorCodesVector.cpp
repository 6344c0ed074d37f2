#include "device/SectorCodesVector.h"

#include <cpuid.h>
#include <immintrin.h>

// Nothing here may be inlined into code built for the plain processor, and no template of the
// standard library is instantiated here: a copy built for the vector units could be the one the
// linker keeps for the rest of the library. The functions realign the stack for their spills,
// as a 32-bit Windows thread gives them only four bytes of alignment.
#define SECTORCODES_SSE2 __attribute__((target("sse2"), force_align_arg_pointer, noinline))
#define SECTORCODES_AVX2 __attribute__((target("avx2"), force_align_arg_pointer, noinline))
#define SECTORCODES_CLMUL __attribute__((target("sse2,pclmul"), force_align_arg_pointer, noinline))

namespace sectorcodes {

namespace {

constexpr unsigned kPColumns = 86, kPRows = 24, kPOffset = 2076;
constexpr unsigned kQPairs = 26, kQLength = 43, kQOffset = 2248;
// The Q diagonals' bytes as a matrix of 16-bit words: 26 rows of 43, row r at 86 r. Diagonal
// pair m takes, at its step i, the word of row (m + i) mod 26 in column i.
constexpr unsigned kWordColumns = 48;   // 43 rounded up to whole 8 x 8 blocks
constexpr unsigned kColumnSlots = 64;   // a column twice over, so that a rotated read is one run

bool cpuHas(unsigned ecxBits, unsigned edxBits)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & ecxBits) == ecxBits && (edx & edxBits) == edxBits;
}

constexpr unsigned kSse2 = 1u << 26;     // CPUID.1:EDX
constexpr unsigned kPclmul = 1u << 1;    // CPUID.1:ECX
constexpr unsigned kOsxsaveAvx = 3u << 27;  // CPUID.1:ECX, the system saves the registers; AVX
constexpr unsigned kAvx2 = 1u << 5;      // CPUID.7.0:EBX
constexpr unsigned kSseAvxState = 6;     // XCR0: the system saves XMM and YMM state

bool cpuHasAvx2()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & kOsxsaveAvx) != kOsxsaveAvx)
        return false;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & kSseAvxState) != kSseAvxState)
        return false;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) && (ebx & kAvx2);
}

// One step of sixteen (or 32) parity chains: x = high ^ d, high = low ^ 3x, low = 2x in GF(2^8) with
// x^8 + x^4 + x^3 + x^2 + 1.
#define PARITY_STEP256(high, low, data)                                                                \
    do {                                                                                               \
        const __m256i x_ = _mm256_xor_si256((high), (data));                                           \
        const __m256i two_ = _mm256_xor_si256(_mm256_add_epi8(x_, x_),                                 \
                                              _mm256_and_si256(_mm256_cmpgt_epi8(zero, x_), poly));    \
        (high) = _mm256_xor_si256(_mm256_xor_si256((low), two_), x_);                                  \
        (low) = two_;                                                                                  \
    } while (0)

#define PARITY_STEP(high, low, data)                                                                   \
    do {                                                                                               \
        const __m128i x_ = _mm_xor_si128((high), (data));                                              \
        const __m128i two_ =                                                                           \
            _mm_xor_si128(_mm_add_epi8(x_, x_), _mm_and_si128(_mm_cmplt_epi8(x_, zero), poly));        \
        (high) = _mm_xor_si128(_mm_xor_si128((low), two_), x_);                                        \
        (low) = two_;                                                                                  \
    } while (0)

inline void copyBytes(std::uint8_t* to, const std::uint8_t* from, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        to[i] = from[i];
}

// Eight rows of eight words each become eight columns of eight words.
#define TRANSPOSE_8X8(r0, r1, r2, r3, r4, r5, r6, r7)                                                  \
    do {                                                                                               \
        const __m128i a0_ = _mm_unpacklo_epi16(r0, r1), a1_ = _mm_unpackhi_epi16(r0, r1);              \
        const __m128i a2_ = _mm_unpacklo_epi16(r2, r3), a3_ = _mm_unpackhi_epi16(r2, r3);              \
        const __m128i a4_ = _mm_unpacklo_epi16(r4, r5), a5_ = _mm_unpackhi_epi16(r4, r5);              \
        const __m128i a6_ = _mm_unpacklo_epi16(r6, r7), a7_ = _mm_unpackhi_epi16(r6, r7);              \
        const __m128i b0_ = _mm_unpacklo_epi32(a0_, a2_), b1_ = _mm_unpackhi_epi32(a0_, a2_);          \
        const __m128i b2_ = _mm_unpacklo_epi32(a1_, a3_), b3_ = _mm_unpackhi_epi32(a1_, a3_);          \
        const __m128i b4_ = _mm_unpacklo_epi32(a4_, a6_), b5_ = _mm_unpackhi_epi32(a4_, a6_);          \
        const __m128i b6_ = _mm_unpacklo_epi32(a5_, a7_), b7_ = _mm_unpackhi_epi32(a5_, a7_);          \
        r0 = _mm_unpacklo_epi64(b0_, b4_);                                                             \
        r1 = _mm_unpackhi_epi64(b0_, b4_);                                                             \
        r2 = _mm_unpacklo_epi64(b1_, b5_);                                                             \
        r3 = _mm_unpackhi_epi64(b1_, b5_);                                                             \
        r4 = _mm_unpacklo_epi64(b2_, b6_);                                                             \
        r5 = _mm_unpackhi_epi64(b2_, b6_);                                                             \
        r6 = _mm_unpacklo_epi64(b3_, b7_);                                                             \
        r7 = _mm_unpackhi_epi64(b3_, b7_);                                                             \
    } while (0)

// Rows first to first + count - 1 (count 8, or 2 for the last two; the rest are zeros) of the
// Q word matrix, eight words of each from `words` on, into the slots of those rows in eight
// columns and again 26 slots further on.
__attribute__((target("sse2"), always_inline)) inline void transposeRows(const std::uint8_t* words, unsigned first,
                                                                        unsigned count, std::uint16_t (*columns)[kColumnSlots])
{
    const std::uint8_t* row = words + first * kPColumns;
#define LOAD_ROW(k) \
    ((k) < count ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (k) * kPColumns)) : _mm_setzero_si128())
    __m128i r0 = LOAD_ROW(0), r1 = LOAD_ROW(1), r2 = LOAD_ROW(2), r3 = LOAD_ROW(3), r4 = LOAD_ROW(4), r5 = LOAD_ROW(5),
            r6 = LOAD_ROW(6), r7 = LOAD_ROW(7);
#undef LOAD_ROW
    TRANSPOSE_8X8(r0, r1, r2, r3, r4, r5, r6, r7);
    const __m128i out[8] = {r0, r1, r2, r3, r4, r5, r6, r7};
    for (unsigned k = 0; k < 8; ++k) {
        _mm_store_si128(reinterpret_cast<__m128i*>(columns[k] + first), out[k]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(columns[k] + first + kQPairs), out[k]);
    }
}

// The whole Q word matrix. Rows past 25 are zeros; the upper row blocks go last, as their
// second copies overwrite the last block's padding.
__attribute__((target("sse2"), always_inline)) inline void transposeQMatrix(const std::uint8_t* base,
                                                                           std::uint16_t (*columns)[kColumnSlots])
{
    for (unsigned cb = 0; cb < kWordColumns / 8; ++cb)
        transposeRows(base + 16 * cb, 24, 2, &columns[8 * cb]);
    for (unsigned rb = 3; rb-- > 0;)
        for (unsigned cb = 0; cb < kWordColumns / 8; ++cb)
            transposeRows(base + 16 * cb, 8 * rb, 8, &columns[8 * cb]);
}

// x^n modulo the EDC polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, as the 64-bit
// field of a reflected carry-less product takes it: x^e at bit 63 - e.
constexpr std::uint64_t foldConstant(unsigned n)
{
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (1ull << 32))
            r ^= 0x18001801Bull;
    }
    std::uint64_t reflected = 0;
    for (unsigned e = 0; e < 32; ++e)
        if (r & (1ull << e))
            reflected |= 1ull << (63 - e);
    return reflected;
}

// A register of 128 message bits, the low quadword first in the message, moved on by d bits:
// its high half times x^(d + 64) and its low half times x^d. A reflected product carries one
// factor x of its own, hence one less in each constant.
template <unsigned D>
struct Fold {
    static constexpr std::uint64_t high = foldConstant(D + 63), low = foldConstant(D - 1);
};

} // namespace

bool ProcessorHasVectorParity()
{
    static const bool has = cpuHas(0, kSse2);
    return has;
}

bool ProcessorHasWideParity()
{
    static const bool has = cpuHasAvx2();
    return has;
}

bool ProcessorHasVectorEdc()
{
    static const bool has = cpuHas(kPclmul, kSse2);
    return has;
}

SECTORCODES_SSE2 void ComputeSectorEccVector(std::uint8_t* sector)
{
    const std::uint8_t* base = sector + 12;
    const __m128i zero = _mm_setzero_si128();
    const __m128i poly = _mm_set1_epi8(0x1D);

    // P: 86 columns of 24 bytes in six registers, two at a time so that their chains overlap;
    // the last register's ten extra columns read on into the parity bytes and are dropped.
    alignas(16) std::uint8_t pHigh[96], pLow[96];
    for (unsigned w = 0; w < 6; w += 2) {
        __m128i h0 = zero, l0 = zero, h1 = zero, l1 = zero;
        const std::uint8_t* row = base + 16 * w;
        for (unsigned r = 0; r < kPRows; ++r, row += kPColumns) {
            PARITY_STEP(h0, l0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
            PARITY_STEP(h1, l1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16)));
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(pHigh + 16 * w), h0);
        _mm_store_si128(reinterpret_cast<__m128i*>(pHigh + 16 * w + 16), h1);
        _mm_store_si128(reinterpret_cast<__m128i*>(pLow + 16 * w), l0);
        _mm_store_si128(reinterpret_cast<__m128i*>(pLow + 16 * w + 16), l1);
    }
    copyBytes(sector + kPOffset, pHigh, kPColumns);
    copyBytes(sector + kPOffset + kPColumns, pLow, kPColumns);

    // Q, over the P parity just written: the word matrix transposed in 8 x 8 blocks, each column
    // stored twice in a row, so that step i reads its 26 rotated words as one run from slot
    // i mod 26.
    alignas(16) std::uint16_t columns[kWordColumns][kColumnSlots];
    transposeQMatrix(base, columns);
    // 26 pairs in four registers, two at a time; slots 26-31 are dropped.
    alignas(16) std::uint16_t qHigh[32], qLow[32];
    for (unsigned half = 0; half < 2; ++half) {
        __m128i h0 = zero, l0 = zero, h1 = zero, l1 = zero;
        for (unsigned i = 0, slot = 16 * half; i < kQLength; ++i, ++slot) {
            if (i == kQPairs)
                slot -= kQPairs;
            const std::uint16_t* run = columns[i] + slot;
            PARITY_STEP(h0, l0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(run)));
            PARITY_STEP(h1, l1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(run + 8)));
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(qHigh + 16 * half), h0);
        _mm_store_si128(reinterpret_cast<__m128i*>(qHigh + 16 * half + 8), h1);
        _mm_store_si128(reinterpret_cast<__m128i*>(qLow + 16 * half), l0);
        _mm_store_si128(reinterpret_cast<__m128i*>(qLow + 16 * half + 8), l1);
    }
    copyBytes(sector + kQOffset, reinterpret_cast<const std::uint8_t*>(qHigh), 2 * kQPairs);
    copyBytes(sector + kQOffset + 2 * kQPairs, reinterpret_cast<const std::uint8_t*>(qLow), 2 * kQPairs);
}

SECTORCODES_AVX2 void ComputeSectorEccWide(std::uint8_t* sector)
{
    const std::uint8_t* base = sector + 12;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i poly = _mm256_set1_epi8(0x1D);

    // P in three registers at once, read as in the 16-byte form.
    alignas(32) std::uint8_t pHigh[96], pLow[96];
    __m256i h0 = zero, l0 = zero, h1 = zero, l1 = zero, h2 = zero, l2 = zero;
    const std::uint8_t* row = base;
    for (unsigned r = 0; r < kPRows; ++r, row += kPColumns) {
        PARITY_STEP256(h0, l0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row)));
        PARITY_STEP256(h1, l1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 32)));
        PARITY_STEP256(h2, l2, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 64)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pHigh), h0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pHigh + 32), h1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pHigh + 64), h2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pLow), l0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pLow + 32), l1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pLow + 64), l2);
    copyBytes(sector + kPOffset, pHigh, kPColumns);
    copyBytes(sector + kPOffset + kPColumns, pLow, kPColumns);

    // Q from the same doubled columns, the 26 pairs (and six dropped) in two registers.
    alignas(16) std::uint16_t columns[kWordColumns][kColumnSlots];
    transposeQMatrix(base, columns);
    alignas(32) std::uint16_t qHigh[32], qLow[32];
    __m256i qh0 = zero, ql0 = zero, qh1 = zero, ql1 = zero;
    for (unsigned i = 0, slot = 0; i < kQLength; ++i, ++slot) {
        if (i == kQPairs)
            slot -= kQPairs;
        const std::uint16_t* run = columns[i] + slot;
        PARITY_STEP256(qh0, ql0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run)));
        PARITY_STEP256(qh1, ql1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run + 16)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(qHigh), qh0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(qHigh + 16), qh1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(qLow), ql0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(qLow + 16), ql1);
    copyBytes(sector + kQOffset, reinterpret_cast<const std::uint8_t*>(qHigh), 2 * kQPairs);
    copyBytes(sector + kQOffset + 2 * kQPairs, reinterpret_cast<const std::uint8_t*>(qLow), 2 * kQPairs);
}

namespace {

// The 128 bits folded onto the register d bits further on, as one register of the same
// remainder.
__attribute__((target("sse2,pclmul"), always_inline)) inline __m128i fold(__m128i x, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(x, constants, 0x00), _mm_clmulepi64_si128(x, constants, 0x11));
}

} // namespace

// With the register starting at 0, the EDC of a message is that of any shorter one of the same
// remainder, leading zeros aside.
SECTORCODES_CLMUL std::uint32_t FoldSectorEdc(const std::uint8_t* data, std::uint32_t length, std::uint8_t* folded)
{
    if (length < 64)
        return 0;
    const __m128i by512 = _mm_set_epi64x(static_cast<long long>(Fold<512>::low), static_cast<long long>(Fold<512>::high));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(Fold<128>::low), static_cast<long long>(Fold<128>::high));
    const auto* at = reinterpret_cast<const __m128i*>(data);
    __m128i x0 = _mm_loadu_si128(at), x1 = _mm_loadu_si128(at + 1), x2 = _mm_loadu_si128(at + 2),
            x3 = _mm_loadu_si128(at + 3);
    std::uint32_t i = 64;
    for (; i + 64 <= length; i += 64) {
        at = reinterpret_cast<const __m128i*>(data + i);
        x0 = _mm_xor_si128(fold(x0, by512), _mm_loadu_si128(at));
        x1 = _mm_xor_si128(fold(x1, by512), _mm_loadu_si128(at + 1));
        x2 = _mm_xor_si128(fold(x2, by512), _mm_loadu_si128(at + 2));
        x3 = _mm_xor_si128(fold(x3, by512), _mm_loadu_si128(at + 3));
    }
    x1 = _mm_xor_si128(fold(x0, by128), x1);
    x2 = _mm_xor_si128(fold(x1, by128), x2);
    x3 = _mm_xor_si128(fold(x2, by128), x3);
    for (; i + 16 <= length; i += 16)
        x3 = _mm_xor_si128(fold(x3, by128), _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), x3);
    return i;
}

} // namespace sectorcodes
