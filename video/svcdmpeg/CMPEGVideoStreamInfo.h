#pragma once
// The picture format of a video stream, fixed by its first parsed packet, against the sizes,
// aspects, frame rates and bit rates of video CDs and super video CDs.
#include "video/svcdmpeg/CMPEGStreamInfo.h"

namespace svcdmpeg {

class CMPEGVideoStreamInfo : public CMPEGStreamInfo {
public:
    using CMPEGStreamInfo::CMPEGStreamInfo;

    void Check(TargetProblems& result, std::int32_t n, const CPacketInfo& rec) override;

    std::uint8_t initialised = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double frameRate = 30.0;
    double aspect = 1.0;
    double bitRate = 0.0;

private:
    void First(TargetProblems& result, std::int32_t n, const CPacketInfo& rec);
};

} // namespace svcdmpeg
