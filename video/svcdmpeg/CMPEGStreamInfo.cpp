#include "video/svcdmpeg/CMPEGStreamInfo.h"

#include "video/svcdmpeg/CAC3AudioStreamInfo.h"
#include "video/svcdmpeg/CLPCMAudioStreamInfo.h"
#include "video/svcdmpeg/CMPEGAudioStreamInfo.h"
#include "video/svcdmpeg/CMPEGVideoStreamInfo.h"
#include "fs/svcdmpeg/CPacketInfo.h"

namespace svcdmpeg {

CMPEGStreamInfo::CMPEGStreamInfo(std::int32_t index_, std::int32_t kind_, std::int32_t number_,
                                 std::int32_t packetCount_)
    : index(index_), kind(kind_), number(number_), packetCount(packetCount_)
{
    packets.reserve(std::size_t(packetCount_ > 0 ? packetCount_ : 0));
}

std::unique_ptr<CMPEGStreamInfo> CMPEGStreamInfo::Create(const CPacketInfo& rec,
                                                         std::int32_t index,
                                                         std::int32_t packetCount)
{
    const std::int32_t number = rec.streamNumber;
    if (rec.kind == KindAudio) {
        if (rec.audioType == AudioAC3)
            return std::make_unique<CAC3AudioStreamInfo>(index, number, packetCount);
        if (rec.audioType == AudioLPCM)
            return std::make_unique<CLPCMAudioStreamInfo>(index, number, packetCount);
        return std::make_unique<CMPEGAudioStreamInfo>(index, number, packetCount);
    }
    if (rec.kind == KindVideo)
        return std::make_unique<CMPEGVideoStreamInfo>(index, KindVideo, number, packetCount);
    return std::make_unique<CMPEGStreamInfo>(index, rec.kind, number, packetCount);
}

void CMPEGStreamInfo::Check(TargetProblems& result, std::int32_t, const CPacketInfo& rec)
{
    mask &= rec.flags;
    result = TargetProblems{};
}

} // namespace svcdmpeg
