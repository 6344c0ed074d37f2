#pragma once
// The source factory of a plug-in (IUnknown-style, __stdcall): it opens a source by name as a
// decoded stream. It may also answer IAudioFormatList.
#include "orbx/IPluginUnknown.h"

namespace orbx {

class IAudioStream;

class IURLSourceAudioStreamFactory : public IPluginUnknown {
public:
    // stream receives a new stream with one reference when the status is not negative.
    virtual PluginStatus __stdcall CreateStream(const wchar_t* source, IAudioStream** stream) = 0;  // slot 3

protected:
    ~IURLSourceAudioStreamFactory() = default;
};

} // namespace orbx
