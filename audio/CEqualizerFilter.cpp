#include "audio/CEqualizerFilter.h"

#include "audio/CEqualizerFilterSoundStream.h"
#include "audio/TonekitModule.h"

#include <utility>

namespace orbx {

ISoundStream* CEqualizerFilter::CreateStream(ISoundStream*)
{
    return nullptr;
}

ISoundStream* CEqualizerFilter::CreateStream(IConstFormatSoundStream* source)
{
    return new CEqualizerFilterSoundStream(source, nullptr);
}

IConstFormatSoundStream* CEqualizerFilter::CreateConstFormatStream(ISoundStream*)
{
    return nullptr;
}

IConstFormatSoundStream* CEqualizerFilter::CreateConstFormatStream(IConstFormatSoundStream* source)
{
    return new CEqualizerFilterSoundStream(source, equalizerData_);
}

const char* CEqualizerFilter::GetName()
{
    return "EQUALIZER";
}

void CEqualizerFilter::SetEqualizerData(tavu::P<CEqualizerData> data)
{
    equalizerData_ = std::move(data);
}

tavu::P<CEqualizerData> CEqualizerFilter::GetEqualizerData()
{
    return equalizerData_;
}

bool CEqualizerFilter::IsAvailable()
{
    return TonekitModule::load();
}

} // namespace orbx
