#include "audio/CEqualizerFilter.h"

#include "audio/CEqualizerFilterSoundStream.h"
#include "audio/TonekitModule.h"

#include <new>
#include <utility>

namespace orbx {

namespace {

// A new stream, or null without memory: nothing is thrown out of a filter's slot.
CEqualizerFilterSoundStream* newStream(IConstFormatSoundStream* source, tavu::P<CEqualizerData> data)
{
    try {
        return new CEqualizerFilterSoundStream(source, std::move(data));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

ISoundStream* CEqualizerFilter::CreateStream(ISoundStream*)
{
    return nullptr;
}

ISoundStream* CEqualizerFilter::CreateStream(IConstFormatSoundStream* source)
{
    return newStream(source, nullptr);
}

IConstFormatSoundStream* CEqualizerFilter::CreateConstFormatStream(ISoundStream*)
{
    return nullptr;
}

IConstFormatSoundStream* CEqualizerFilter::CreateConstFormatStream(IConstFormatSoundStream* source)
{
    return newStream(source, equalizerData_);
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
