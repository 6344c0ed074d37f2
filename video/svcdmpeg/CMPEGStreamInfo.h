#pragma once
// CMPEGStreamInfo: what the verdict knows of one elementary stream: the flags all its packets
// left (mask) and its packets in order. The derived classes judge each packet of their kind
// against the picture and audio formats the targets allow.
#include "video/svcdmpeg/ComplianceProblems.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace svcdmpeg {

class CPacketInfo;

class CMPEGStreamInfo {
public:
    CMPEGStreamInfo(std::int32_t index, std::int32_t kind, std::int32_t number,
                    std::int32_t packetCount);
    virtual ~CMPEGStreamInfo() = default;

    // The info of the class that fits the stream of rec (its kind and audio type).
    static std::unique_ptr<CMPEGStreamInfo> Create(const CPacketInfo& rec, std::int32_t index,
                                                   std::int32_t packetCount);

    // Judges rec as the stream's packet n (0 for its first); result is cleared first.
    virtual void Check(TargetProblems& result, std::int32_t n, const CPacketInfo& rec);

    std::uint32_t mask = 0xFFFFFFFF;
    std::int32_t index;
    std::int32_t kind;
    std::int32_t number;
    std::int32_t packetCount;
    std::vector<const CPacketInfo*> packets;

protected:
    void Lose(std::uint32_t bits) { mask &= ~bits; }
};

} // namespace svcdmpeg
