#include "tavu/UnicodeTables.h"

#include <cstring>
#include <memory>

namespace tavu {

namespace {

// Unpacks run-length records into out (expectedLength elements of elementSize bytes each,
// stored by put). Answers false on malformed data.
template <class Put>
bool unpackRuns(const std::uint8_t* packed, std::int32_t packedLength, std::int32_t elementSize,
                std::int32_t expectedLength, Put put)
{
    if (!packed || packedLength < 0 || elementSize < 1 || elementSize > 4 || expectedLength < 0) return false;
    std::int32_t o = 0;
    std::int32_t i = 0;
    while (i < packedLength) {
        if (o >= expectedLength) return false;
        std::int32_t run = 1;
        std::uint8_t first = packed[i];
        if ((first & 0xC0) == 0xC0) {
            run = (first & 0x3F) + 1;
            ++i;
        } else if (first & 0x80) {
            if (i + 1 >= packedLength) return false;
            run = (((first & 0x3F) << 8) | packed[i + 1]) + 65;
            i += 2;
        }
        if (elementSize > packedLength - i) return false;
        if (run > expectedLength - o) return false;
        std::uint32_t element = 0;
        for (std::int32_t k = 0; k < elementSize; ++k) element = (element << 8) | packed[i + k];
        i += elementSize;
        put(o, run, element);
        o += run;
    }
    return o == expectedLength;
}

} // namespace

std::uint8_t* UnpackRunLengthTable(const std::uint8_t* packed, std::int32_t packedLength, std::int32_t elementSize,
                                   std::int32_t expectedLength)
{
    if (expectedLength < 0) return nullptr;
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[static_cast<std::size_t>(expectedLength) + 1]());
    bool ok = unpackRuns(packed, packedLength, elementSize, expectedLength,
                         [&](std::int32_t at, std::int32_t run, std::uint32_t element) {
                             std::memset(out.get() + at, static_cast<int>(element & 0xFF), static_cast<std::size_t>(run));
                         });
    return ok ? out.release() : nullptr;
}

bool UnicodeTables::unpack(std::int32_t codePointLimit,
                           const std::uint8_t* categoryIndex, std::int32_t categoryIndexLength,
                           const std::uint8_t* categoryBlocks, std::int32_t categoryBlocksLength, std::int32_t categoryBlockCount,
                           const std::uint8_t* lowerIndex, std::int32_t lowerIndexLength,
                           const std::uint8_t* upperIndex, std::int32_t upperIndexLength,
                           const std::uint8_t* titleIndex, std::int32_t titleIndexLength,
                           const std::uint8_t* caseDeltas, std::int32_t caseDeltasLength, std::int32_t deltaBlockCount)
{
    release();
    if (codePointLimit <= 0 || categoryBlockCount <= 0 || deltaBlockCount <= 0) return false;
    const std::int32_t categoryEntries = (codePointLimit + CategoryBlockSize - 1) / CategoryBlockSize;
    const std::int32_t caseEntries = (codePointLimit + CaseBlockSize - 1) / CaseBlockSize;

    std::unique_ptr<std::uint8_t[]> blocks(
        UnpackRunLengthTable(categoryBlocks, categoryBlocksLength, 1, categoryBlockCount * CategoryBlockSize));
    const std::int32_t deltaCount = deltaBlockCount * CaseBlockSize;
    std::unique_ptr<std::int16_t[]> deltas(new std::int16_t[static_cast<std::size_t>(deltaCount) + 1]());
    bool deltasOk = unpackRuns(caseDeltas, caseDeltasLength, 2, deltaCount,
                               [&](std::int32_t at, std::int32_t run, std::uint32_t element) {
                                   // Low 15 bits signed: bit 14 is the sign, bit 15 is ignored.
                                   std::int32_t v = static_cast<std::int32_t>(element & 0x7FFF);
                                   if (v & 0x4000) v -= 0x8000;
                                   for (std::int32_t k = 0; k < run; ++k) deltas[at + k] = static_cast<std::int16_t>(v);
                               });
    std::unique_ptr<std::uint8_t[]> catIdx(UnpackRunLengthTable(categoryIndex, categoryIndexLength, 1, categoryEntries));
    std::unique_ptr<std::uint8_t[]> lowIdx(UnpackRunLengthTable(lowerIndex, lowerIndexLength, 1, caseEntries));
    std::unique_ptr<std::uint8_t[]> upIdx(UnpackRunLengthTable(upperIndex, upperIndexLength, 1, caseEntries));
    std::unique_ptr<std::uint8_t[]> titleIdx(UnpackRunLengthTable(titleIndex, titleIndexLength, 1, caseEntries));
    if (!blocks || !deltasOk || !catIdx || !lowIdx || !upIdx || !titleIdx) return false;

    // Every index entry must name an existing block.
    for (std::int32_t i = 0; i < categoryEntries; ++i)
        if (catIdx[i] >= categoryBlockCount) return false;
    for (std::int32_t i = 0; i < caseEntries; ++i)
        if (lowIdx[i] >= deltaBlockCount || upIdx[i] >= deltaBlockCount || titleIdx[i] >= deltaBlockCount) return false;

    std::unique_ptr<const std::uint8_t*[]> categoryPointers(new const std::uint8_t*[categoryEntries]);
    for (std::int32_t i = 0; i < categoryEntries; ++i) categoryPointers[i] = blocks.get() + catIdx[i] * CategoryBlockSize;
    auto casePointers = [&](const std::uint8_t* idx) {
        std::unique_ptr<const std::int16_t*[]> p(new const std::int16_t*[caseEntries]);
        for (std::int32_t i = 0; i < caseEntries; ++i) p[i] = deltas.get() + idx[i] * CaseBlockSize;
        return p;
    };
    auto lowerPointers = casePointers(lowIdx.get());
    auto upperPointers = casePointers(upIdx.get());
    auto titlePointers = casePointers(titleIdx.get());

    categoryBlocks_ = blocks.release();
    categoryIndex_ = categoryPointers.release();
    caseDeltas_ = deltas.release();
    lowerIndex_ = lowerPointers.release();
    upperIndex_ = upperPointers.release();
    titleIndex_ = titlePointers.release();
    codePointLimit_ = codePointLimit;
    return true;
}

void UnicodeTables::release()
{
    codePointLimit_ = 0;
    delete[] categoryBlocks_;
    delete[] categoryIndex_;
    delete[] caseDeltas_;
    delete[] lowerIndex_;
    delete[] upperIndex_;
    delete[] titleIndex_;
    categoryBlocks_ = nullptr;
    categoryIndex_ = nullptr;
    caseDeltas_ = nullptr;
    lowerIndex_ = nullptr;
    upperIndex_ = nullptr;
    titleIndex_ = nullptr;
}

std::uint8_t UnicodeTables::getCategory(std::int32_t c) const
{
    if (c >= 0 && c < codePointLimit_) return categoryIndex_[c >> 7][c & 0x7F];
    if (c >= 0xE0000 && c <= 0xE007F) return 0x72;
    if (c >= 0xE0100 && c <= 0xE01EF) return 0x21;
    if ((c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD)) return 0x74;
    return 0;
}

} // namespace tavu
