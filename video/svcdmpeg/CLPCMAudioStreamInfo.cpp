#include "video/svcdmpeg/CLPCMAudioStreamInfo.h"

#include "fs/svcdmpeg/CPacketInfo.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

namespace svcdmpeg {

void CLPCMAudioStreamInfo::Check(TargetProblems& result, std::int32_t, const CPacketInfo& rec)
{
    mask &= rec.flags;
    result = TargetProblems{};
    if (rec.audioType != AudioLPCM)
        return;
    const CLPCMFields& a = rec.stream.lpcm;
    if (!initialised) {
        initialised = 1;
        sampleRate = a.sampleRate;
        channels = a.channels;
        flag = a.dynamicRangeFlag;
        return;
    }
    if (a.established &&
        (a.sampleRate != sampleRate || a.channels != channels || a.dynamicRangeFlag != flag)) {
        Lose(flags::DvdVideo);
        result.bits[TargetDVDVideo] |= problem::AudioLayout;
    }
}

} // namespace svcdmpeg
