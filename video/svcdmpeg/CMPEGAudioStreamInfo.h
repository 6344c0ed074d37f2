#pragma once
// An MPEG audio stream against the layer II, 224 kbit/s stereo of video CDs and the wider
// rates of super video CDs.
#include "video/svcdmpeg/CAudioStreamInfo.h"

namespace svcdmpeg {

class CMPEGAudioStreamInfo : public CAudioStreamInfo {
public:
    CMPEGAudioStreamInfo(std::int32_t index, std::int32_t number, std::int32_t packetCount)
        : CAudioStreamInfo(MPEG, index, number, packetCount) {}

    void Check(TargetProblems& result, std::int32_t n, const CPacketInfo& rec) override;

    std::uint8_t initialised = 0;
    std::uint32_t mode = 0;
    std::uint32_t layer = 1;
    double bitRate = 224.0;
    double sampleRate = 44.1;
};

} // namespace svcdmpeg
