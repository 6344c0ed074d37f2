#pragma once
// One format of a source factory's list. Texts come in wide characters: a null buffer asks
// for the length only; length is in/out, in characters.
#include "orbx/IPluginUnknown.h"

namespace orbx {

class IAudioFormatDescription : public IPluginUnknown {
public:
    virtual PluginStatus __stdcall GetName(wchar_t* buffer, std::int32_t* length) = 0;     // slot 3
    virtual PluginStatus __stdcall GetExtensionCount(std::int32_t* count) = 0;             // slot 4
    virtual PluginStatus __stdcall GetExtension(std::int32_t index, wchar_t* buffer,
                                                std::int32_t* length) = 0;                 // slot 5

protected:
    ~IAudioFormatDescription() = default;
};

} // namespace orbx
