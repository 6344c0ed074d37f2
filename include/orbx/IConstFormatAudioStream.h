#pragma once
#include "orbx/IAudioStream.h"

namespace orbx {

// A plug-in stream whose data all have one format ({94E57DFE-D8EB-452D-83F6-730425C757CA}).
class IConstFormatAudioStream : public IAudioStream {
public:
    virtual PluginStatus __stdcall GetFormat(AudioStreamFormat* format) = 0;               // slot 14

protected:
    ~IConstFormatAudioStream() = default;
};

} // namespace orbx
