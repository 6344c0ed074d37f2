#pragma once
// What the video side knows of an MPEG source (interface 124): the media source information
// (duration in slot 5, size in slot 7, the file's last-write time in slot 8, the format in
// slot 9) and the picture and sound of the source's first streams. Immutable.
#include "orbx/IMediaSourceInfo.h"

namespace orbx {

class ISimpleVideoSourceInfo : public IMediaSourceInfo {
public:
    virtual double GetWidth() = 0;                                           // slot 10, pixels; 0 without video
    virtual double GetHeight() = 0;                                          // slot 11
    virtual double GetFrameRate() = 0;                                       // slot 12, pictures a second
    virtual double GetAspectRatio() = 0;                                     // slot 13
    virtual double GetVideoBitRate() = 0;                                    // slot 14, kbit/s; -1 variable
    virtual double GetAudioBitRate() = 0;                                    // slot 15, kbit/s
    virtual double GetAudioSampleRate() = 0;                                 // slot 16, kHz

protected:
    ~ISimpleVideoSourceInfo() = default;
};

} // namespace orbx
