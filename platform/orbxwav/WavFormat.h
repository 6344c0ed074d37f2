#pragma once
// The RIFF/WAVE header as the decoder reads it: the "fmt " record of integer PCM (tag 1, or
// WAVE_FORMAT_EXTENSIBLE with the PCM sub-format) and where the samples of "data" lie.
#include "orbx/SoundFormat.h"

#include <cstddef>
#include <cstdint>

namespace orbx {
class IReadStream;
}

namespace orbxwav {

// What the decoder reads: 1 or 2 channels of 8, 16, 24 or 32 bits at any rate.
inline constexpr std::uint32_t kMaxChannels = 2;

struct WavFormat {
    orbx::SoundFormat format;       // bytes per sample, not bits
    std::uint32_t frameBytes = 0;
    std::uint64_t dataOffset = 0;   // of the first sample, from the start of the file
    std::uint64_t dataBytes = 0;    // whole frames only
};

// Multimedia Registration Interface, WAVEFORMAT / WAVEFORMATEX / WAVEFORMATEXTENSIBLE: the
// body of a "fmt " chunk. False for anything but integer PCM the decoder reads.
bool parseFmtChunk(const void* body, std::size_t size, orbx::SoundFormat& format);

// Walks the chunks from the start of source up to "data" and leaves source at its first
// sample. False for a file that is not RIFF/WAVE, is cut short before the samples, has no
// "fmt " before "data" or one of another kind.
bool readWavHeader(orbx::IReadStream& source, WavFormat& out);

} // namespace orbxwav
