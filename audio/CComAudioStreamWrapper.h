#pragma once
// A source-factory plug-in's stream (IUnknown-style) presented as an ISoundStream. Each slot
// calls the plug-in's slot of the same number and turns its status into bool; the caller's
// buffer goes to the plug-in as it is. Out values that the plug-in may leave unwritten start
// at the values that read safest: a size of 0, and "at the end" and "failed" for IsEnd and
// HasFailed.
#include "orbx/ISoundStream.h"
#include "core/CInterface_Impl.h"

namespace orbx {

class IAudioStream;

class CComAudioStreamWrapper : public CInterface_Impl<ISoundStream, iid::SoundStream> {
public:
    // Takes a reference on stream.
    explicit CComAudioStreamWrapper(IAudioStream* stream);

    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, SoundFormat* format) override;  // slot 3
    bool Skip(std::uint32_t* bytesSkipped, SoundFormat* format) override;        // slot 4
    bool Rewind() override;                                                      // slot 5
    // Whatever the plug-in wrote, 0 when nothing, whatever its status.
    std::uint64_t GetDurationMs() override;                                      // slot 6
    std::uint64_t GetSize() override;                                            // slot 7
    // The plug-in gets a progress object of its own for the call only.
    bool Prepare(void* context, SoundProgressCallback progress) override;        // slot 8
    bool RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress) override;  // slot 9
    std::uint32_t GetPassCount() override;                                       // slot 10
    bool IsEnd() override;                                                       // slot 11
    bool HasFailed() override;                                                   // slot 12
    bool IsValid() override;                                                     // slot 13

protected:
    ~CComAudioStreamWrapper() override;

private:
    IAudioStream* stream_;
};

} // namespace orbx
