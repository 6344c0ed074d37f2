#pragma once
// A plug-in stream that also answers IConstFormatAudioStream, presented as an
// IConstFormatSoundStream. Queries for 0, 10000 and 10004 all give the constant-format side;
// slots 3 to 13 behave as the plain wrapper's.
#include "audio/CComAudioStreamWrapper.h"
#include "orbx/IConstFormatSoundStream.h"

namespace orbx {

class IConstFormatAudioStream;

class CComConstFormatAudioStreamWrapper final : public CComAudioStreamWrapper,
                                                public IConstFormatSoundStream {
public:
    // Takes a reference on each; both are usually the same object.
    CComConstFormatAudioStreamWrapper(IAudioStream* stream, IConstFormatAudioStream* constFormat);

    std::int32_t AddRef() override { return CComAudioStreamWrapper::AddRef(); }  // slot 0
    std::int32_t Release() override { return CComAudioStreamWrapper::Release(); }  // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;      // slot 2
    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, SoundFormat* format) override
    {
        return CComAudioStreamWrapper::Read(buffer, size, bytesRead, format);
    }
    bool Skip(std::uint32_t* bytesSkipped, SoundFormat* format) override
    {
        return CComAudioStreamWrapper::Skip(bytesSkipped, format);
    }
    bool Rewind() override { return CComAudioStreamWrapper::Rewind(); }
    std::uint64_t GetDurationMs() override { return CComAudioStreamWrapper::GetDurationMs(); }
    std::uint64_t GetSize() override { return CComAudioStreamWrapper::GetSize(); }
    bool Prepare(void* context, SoundProgressCallback progress) override
    {
        return CComAudioStreamWrapper::Prepare(context, progress);
    }
    bool RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress) override
    {
        return CComAudioStreamWrapper::RunPass(pass, context, progress);
    }
    std::uint32_t GetPassCount() override { return CComAudioStreamWrapper::GetPassCount(); }
    bool IsEnd() override { return CComAudioStreamWrapper::IsEnd(); }
    bool HasFailed() override { return CComAudioStreamWrapper::HasFailed(); }
    bool IsValid() override { return CComAudioStreamWrapper::IsValid(); }
    // The plug-in's format, converted; a zeroed record when the plug-in writes none.
    SoundFormat* GetFormat(SoundFormat* result) override;                        // slot 14

private:
    ~CComConstFormatAudioStreamWrapper() override;

    IConstFormatAudioStream* constFormat_;
};

} // namespace orbx
