#pragma once
// The format of decoded audio as the library's sound streams carry it, and the progress
// callback that their preparation and passes report through.
#include <cstdint>

namespace orbx {

// 12 bytes, passed and returned by value across plug-in boundaries.
struct SoundFormat {
    std::uint32_t channels = 0;
    std::uint32_t bytesPerSample = 0;   // per channel
    std::uint32_t samplesPerSecond = 0;

    bool operator==(const SoundFormat&) const = default;
};
static_assert(sizeof(SoundFormat) == 12);

inline constexpr SoundFormat kCDAudioFormat{2, 2, 44100};

// fraction runs from 0 to 1; false asks the work to stop. The C calling convention, since
// plug-in streams call it.
using SoundProgressCallback = bool (__cdecl*)(void* context, float fraction);

// A callback with the context it is called with, handed out as one.
struct SoundProgress {
    SoundProgressCallback callback = nullptr;
    void* context = nullptr;
};

} // namespace orbx
