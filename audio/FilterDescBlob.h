#pragma once
// The blob "data" in which the filter descriptions keep their settings with a project.
//   normalising, 8 bytes:   the target level, an IEEE 754 double, little-endian;
//   equalising, 260 bytes:  i32 LE preset, then the text in UTF-8 (at most 254 bytes, cut
//                           at a character boundary), a NUL, zeros up to the end.
// Reading copies a blob of 1 to N bytes into N zero bytes (N = 8 or 260); an empty blob or a
// longer one reads as the N zero bytes.
#include "audio/CEqualizerData.h"
#include "tavu/P.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orbx {

class IBLOBProperties;

inline constexpr std::size_t kNormalizeBlobSize = 8;
inline constexpr std::size_t kEqualizerBlobSize = 260;
inline constexpr std::size_t kEqualizerTextMax = 254;

std::array<std::uint8_t, kNormalizeBlobSize> NormalizeBlob(double targetLevel);
double NormalizeBlobLevel(const void* data, std::uint64_t size);

// Without data: all zero.
std::array<std::uint8_t, kEqualizerBlobSize> EqualizerBlob(const CEqualizerData* data);
// Always new data; a text without a NUL runs to the end of the 260 bytes.
tavu::P<CEqualizerData> EqualizerBlobData(const void* data, std::uint64_t size);

// A new blob set (one reference) holding a copy of the bytes as "data"; null without the
// audio manager or memory.
IBLOBProperties* SaveDataBlob(const void* data, std::uint64_t size);
// The bytes of the set's blob "data" when it holds 1 to maxSize of them, else no bytes;
// nothing when the set is null, holds no such blob, or the audio manager is not set.
std::optional<std::vector<std::uint8_t>> LoadDataBlob(IBLOBProperties* properties, std::size_t maxSize);

} // namespace orbx

