#pragma once
// An AC-3 stream: DVD-video wants its format to stay as it began.
#include "video/svcdmpeg/CAudioStreamInfo.h"

namespace svcdmpeg {

class CAC3AudioStreamInfo : public CAudioStreamInfo {
public:
    CAC3AudioStreamInfo(std::int32_t index, std::int32_t number, std::int32_t packetCount)
        : CAudioStreamInfo(AC3, index, number, packetCount) {}

    void Check(TargetProblems& result, std::int32_t n, const CPacketInfo& rec) override;

    std::uint8_t initialised = 0;
    double sampleRate = 48.0;
    std::uint32_t channels = 0;
};

} // namespace svcdmpeg
