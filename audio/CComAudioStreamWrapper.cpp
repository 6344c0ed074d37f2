#include "audio/CComAudioStreamWrapper.h"

#include "audio/CComProgressUpdate.h"
#include "orbx/IAudioStream.h"
#include "audio/PluginFormat.h"

#include <new>

namespace orbx {

CComAudioStreamWrapper::CComAudioStreamWrapper(IAudioStream* stream) : stream_(stream)
{
    stream_->AddRef();
}

CComAudioStreamWrapper::~CComAudioStreamWrapper()
{
    stream_->Release();
}

bool CComAudioStreamWrapper::Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, SoundFormat* format)
{
    AudioStreamFormat pluginFormat{};
    PluginStatus status = stream_->Read(buffer, size, bytesRead, &pluginFormat);
    if (format)
        *format = toSoundFormat(pluginFormat);
    return pluginSucceeded(status);
}

bool CComAudioStreamWrapper::Skip(std::uint32_t* bytesSkipped, SoundFormat* format)
{
    AudioStreamFormat pluginFormat{};
    PluginStatus status = stream_->Skip(bytesSkipped, &pluginFormat);
    if (format)
        *format = toSoundFormat(pluginFormat);
    return pluginSucceeded(status);
}

bool CComAudioStreamWrapper::Rewind()
{
    return pluginSucceeded(stream_->Rewind());
}

std::uint64_t CComAudioStreamWrapper::GetDurationMs()
{
    std::uint64_t ms = 0;
    stream_->GetDurationMs(&ms);
    return ms;
}

std::uint64_t CComAudioStreamWrapper::GetSize()
{
    std::uint64_t bytes = 0;
    stream_->GetSize(&bytes);
    return bytes;
}

bool CComAudioStreamWrapper::Prepare(void* context, SoundProgressCallback progress)
{
    auto* update = new (std::nothrow) CComProgressUpdate(context, progress);
    if (!update)
        return false;
    PluginStatus status = stream_->Prepare(update);
    update->Release();
    return pluginSucceeded(status);
}

bool CComAudioStreamWrapper::RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress)
{
    auto* update = new (std::nothrow) CComProgressUpdate(context, progress);
    if (!update)
        return false;
    PluginStatus status = stream_->RunPass(pass, update);
    update->Release();
    return pluginSucceeded(status);
}

std::uint32_t CComAudioStreamWrapper::GetPassCount()
{
    std::uint32_t count = 0;
    stream_->GetPassCount(&count);
    return count;
}

bool CComAudioStreamWrapper::IsEnd()
{
    std::uint32_t end = 1;
    stream_->IsEnd(&end);
    return end == 1;
}

bool CComAudioStreamWrapper::HasFailed()
{
    std::uint32_t failed = 1;
    stream_->HasFailed(&failed);
    return failed == 1;
}

bool CComAudioStreamWrapper::IsValid()
{
    return pluginSucceeded(stream_->IsValid());
}

} // namespace orbx
