#include "video/svcdmpeg/CAC3AudioStreamInfo.h"

#include "fs/svcdmpeg/CPacketInfo.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

namespace svcdmpeg {

void CAC3AudioStreamInfo::Check(TargetProblems& result, std::int32_t, const CPacketInfo& rec)
{
    mask &= rec.flags;
    result = TargetProblems{};
    if (rec.audioType != AudioAC3)
        return;
    const CAC3Fields& a = rec.stream.ac3;
    if (!initialised) {
        initialised = 1;
        sampleRate = a.sampleRate;
        channels = a.channels;
        return;
    }
    if (a.established && (a.sampleRate != sampleRate || a.channels != channels)) {
        Lose(flags::DvdVideo);
        result.bits[TargetDVDVideo] |= problem::AudioLayout;
    }
}

} // namespace svcdmpeg
