#pragma once
// The formats a source factory reads ({B713C852-DFAB-4B74-9F82-4B4E6AF44040}).
#include "orbx/IPluginUnknown.h"

namespace orbx {

class IAudioFormatDescription;

class IAudioFormatList : public IPluginUnknown {
public:
    virtual PluginStatus __stdcall GetCount(std::int32_t* count) = 0;                      // slot 3
    // format receives the description with one reference.
    virtual PluginStatus __stdcall GetFormat(std::int32_t index, IAudioFormatDescription** format) = 0;  // slot 4

protected:
    ~IAudioFormatList() = default;
};

} // namespace orbx
