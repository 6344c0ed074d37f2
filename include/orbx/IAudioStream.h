#pragma once
// A decoded stream of a source-factory plug-in (IUnknown-style, __stdcall). Its identifier
// is the plug-in's own; the library reaches it only as the result of CreateStream.
// Each operation returns a status, negative on failure; out values are written by the
// plug-in, which may leave them untouched when it fails.
#include "orbx/IPluginUnknown.h"

#include <cstdint>

namespace orbx {

class IProgressUpdate;

// The plug-in's format record: bits, where the library's SoundFormat counts bytes.
struct AudioStreamFormat {
    std::uint32_t channels = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t samplesPerSecond = 0;
};
static_assert(sizeof(AudioStreamFormat) == 12);

class IAudioStream : public IPluginUnknown {
public:
    // The next piece of decoded data, at most size bytes, and its format.
    virtual PluginStatus __stdcall Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                                        AudioStreamFormat* format) = 0;                      // slot 3
    virtual PluginStatus __stdcall Skip(std::uint32_t* bytesSkipped, AudioStreamFormat* format) = 0;  // slot 4
    virtual PluginStatus __stdcall Rewind() = 0;                                             // slot 5
    virtual PluginStatus __stdcall GetDurationMs(std::uint64_t* durationMs) = 0;            // slot 6
    virtual PluginStatus __stdcall GetSize(std::uint64_t* bytes) = 0;                       // slot 7
    virtual PluginStatus __stdcall Prepare(IProgressUpdate* progress) = 0;                  // slot 8
    virtual PluginStatus __stdcall RunPass(std::uint32_t pass, IProgressUpdate* progress) = 0;  // slot 9
    virtual PluginStatus __stdcall GetPassCount(std::uint32_t* count) = 0;                  // slot 10
    // 1 = yes.
    virtual PluginStatus __stdcall IsEnd(std::uint32_t* end) = 0;                           // slot 11
    virtual PluginStatus __stdcall HasFailed(std::uint32_t* failed) = 0;                    // slot 12
    virtual PluginStatus __stdcall IsValid() = 0;                                           // slot 13

protected:
    ~IAudioStream() = default;
};

} // namespace orbx
