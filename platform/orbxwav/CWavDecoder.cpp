#include "platform/orbxwav/CWavDecoder.h"

#include "platform/orbxwav/CWavSoundStream.h"

#include <new>

namespace orbxwav {

orbx::ISoundStream* CWavDecoder::CreateStream(orbx::IReadStream* source)
{
    if (!source)
        return nullptr;
    return new (std::nothrow) CWavSoundStream(source);
}

const char* CWavDecoder::GetName()
{
    return "WAV";
}

const char* CWavDecoder::GetExtension(std::int32_t index)
{
    return index == 0 ? "wav" : nullptr;
}

std::int32_t CWavDecoder::GetExtensionCount()
{
    return 1;
}

} // namespace orbxwav
