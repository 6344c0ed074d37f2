#pragma once
// The progress object that the library hands to a plug-in stream's Prepare and RunPass
// ({AD031A60-330B-462A-A41B-EA7BAC1F82E0}).
#include "orbx/IPluginUnknown.h"

namespace orbx {

class IProgressUpdate : public IPluginUnknown {
public:
    // fraction 0 to 1. goOn, when not null, receives 1 to go on or 0 when the work is to
    // stop.
    virtual PluginStatus __stdcall OnProgress(float fraction, std::uint32_t* goOn) = 0;  // slot 3

protected:
    ~IProgressUpdate() = default;
};

} // namespace orbx
