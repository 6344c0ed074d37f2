#pragma once
// A plug-in's format record in the library's terms: bits become bytes, truncated (12 bits
// per sample read as 1 byte).
#include "orbx/IAudioStream.h"
#include "orbx/SoundFormat.h"

namespace orbx {

inline SoundFormat toSoundFormat(const AudioStreamFormat& f)
{
    return {f.channels, f.bitsPerSample / 8, f.samplesPerSecond};
}

} // namespace orbx
