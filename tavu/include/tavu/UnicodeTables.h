#pragma once
// General categories and simple case mappings of the Unicode Character Database, version 4.0,
// unpacked from the library's packed data into two-level tables (a block index, then shared
// blocks).
#include <cstdint>

namespace tavu {

// A new byte array of expectedLength plus one zero byte holding the unpacked run-length
// data, or null when the data is malformed. Release with delete[].
std::uint8_t* UnpackRunLengthTable(const std::uint8_t* packed, std::int32_t packedLength, std::int32_t elementSize,
                                   std::int32_t expectedLength);

class UnicodeTables {
public:
    UnicodeTables() = default;
    ~UnicodeTables() { release(); }
    UnicodeTables(const UnicodeTables&) = delete;
    UnicodeTables& operator=(const UnicodeTables&) = delete;

    // Builds every table; on failure leaves the holder empty and answers false.
    bool unpack(std::int32_t codePointLimit,
                const std::uint8_t* categoryIndex, std::int32_t categoryIndexLength,
                const std::uint8_t* categoryBlocks, std::int32_t categoryBlocksLength, std::int32_t categoryBlockCount,
                const std::uint8_t* lowerIndex, std::int32_t lowerIndexLength,
                const std::uint8_t* upperIndex, std::int32_t upperIndexLength,
                const std::uint8_t* titleIndex, std::int32_t titleIndexLength,
                const std::uint8_t* caseDeltas, std::int32_t caseDeltasLength, std::int32_t deltaBlockCount);
    void release();

    std::int32_t codePointLimit() const { return codePointLimit_; }
    // The general category as (major class << 4) | minor value; 0 when not listed.
    std::uint8_t getCategory(std::int32_t c) const;
    std::uint32_t toLower(std::uint32_t c) const { return mapped(lowerIndex_, c); }
    std::uint32_t toUpper(std::uint32_t c) const { return mapped(upperIndex_, c); }
    std::uint32_t toTitle(std::uint32_t c) const { return mapped(titleIndex_, c); }

    static constexpr std::int32_t CategoryBlockSize = 128;
    static constexpr std::int32_t CaseBlockSize = 512;

private:
    std::uint32_t mapped(const std::int16_t* const* index, std::uint32_t c) const
    {
        if (c >= static_cast<std::uint32_t>(codePointLimit_)) return c;
        return c + static_cast<std::uint32_t>(static_cast<std::int32_t>(index[c >> 9][c & 0x1FF]));
    }

    std::int32_t codePointLimit_ = 0;
    std::uint8_t* categoryBlocks_ = nullptr;
    const std::uint8_t** categoryIndex_ = nullptr;
    std::int16_t* caseDeltas_ = nullptr;
    const std::int16_t** lowerIndex_ = nullptr;
    const std::int16_t** upperIndex_ = nullptr;
    const std::int16_t** titleIndex_ = nullptr;
};

// Fills a holder from the library's packed data (characters of Unicode 4.0).
bool unpackUnicodeData(UnicodeTables& tables);

// The string code's tables, unpacked once from the library's own data while the library loads
// (the registry makes them first, so that they outlive its tear-down).
const UnicodeTables& unicodeTables();

// Simple case mappings through unicodeTables(); code points outside the tables map to themselves.
inline std::uint32_t toLowerCase(std::uint32_t c) { return unicodeTables().toLower(c); }
inline std::uint32_t toUpperCase(std::uint32_t c) { return unicodeTables().toUpper(c); }

} // namespace tavu
