#pragma once
// The base of the audio stream infos.
#include "video/svcdmpeg/CMPEGStreamInfo.h"

namespace svcdmpeg {

class CAudioStreamInfo : public CMPEGStreamInfo {
public:
    enum Type : std::int32_t { MPEG = 0, AC3 = 1, LPCM = 2 };

    CAudioStreamInfo(Type type, std::int32_t index, std::int32_t number, std::int32_t packetCount)
        : CMPEGStreamInfo(index, 1, number, packetCount), audioType(type) {}

    std::int32_t audioType;
};

} // namespace svcdmpeg
