#pragma once
// The sampling rate a WAV file's format chunk gives, read before the library sees the file:
// the library's conversion to CD audio takes only some rates, and a file it cannot convert is
// refused with its rate named instead of becoming a track the library cannot fill.
#include <cstdint>
#include <optional>
#include <string>

namespace host {

// The rate the conversion to CD audio takes, in Hz: at most the CD's own, since it does not
// filter a higher rate down.
inline constexpr std::uint32_t kLeastConvertedRate = 100;
inline constexpr std::uint32_t kMostConvertedRate = 44100;

// Empty when the file cannot be read or holds no RIFF WAVE format chunk.
std::optional<std::uint32_t> wavSampleRate(const std::wstring& path);

} // namespace host
