#include "audio/CComConstFormatAudioStreamWrapper.h"

#include "orbx/IConstFormatAudioStream.h"
#include "audio/PluginFormat.h"

namespace orbx {

CComConstFormatAudioStreamWrapper::CComConstFormatAudioStreamWrapper(IAudioStream* stream,
                                                                     IConstFormatAudioStream* constFormat)
    : CComAudioStreamWrapper(stream), constFormat_(constFormat)
{
    constFormat_->AddRef();
}

CComConstFormatAudioStreamWrapper::~CComConstFormatAudioStreamWrapper()
{
    constFormat_->Release();
}

bool CComConstFormatAudioStreamWrapper::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::SoundStream
        || interfaceNumber == iid::ConstFormatSoundStream) {
        *out = static_cast<IConstFormatSoundStream*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

SoundFormat* CComConstFormatAudioStreamWrapper::GetFormat(SoundFormat* result)
{
    AudioStreamFormat pluginFormat{};
    constFormat_->GetFormat(&pluginFormat);
    *result = toSoundFormat(pluginFormat);
    return result;
}

} // namespace orbx
