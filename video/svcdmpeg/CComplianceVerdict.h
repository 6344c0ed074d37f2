#pragma once
// CComplianceVerdict: the judgement of a whole source for the four targets. The full pass
// feeds it every packet record in order (with the record's stream info) and the length of
// every packet, then Finish turns the counts and the stream masks into problem bits and a
// severity from 0 (fits) to 4 (unusable) per target.
#include "video/svcdmpeg/CMPEGStreamInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace svcdmpeg {

class CPacketInfo;
class CStreamTable;

class CComplianceVerdict {
public:
    using StreamInfos = std::vector<std::unique_ptr<CMPEGStreamInfo>>;

    // One stream info per stream of the table that met a packet, in index order.
    static StreamInfos MakeStreamInfos(const CStreamTable& table);
    // The info of index among infos, or null.
    static CMPEGStreamInfo* Find(const StreamInfos& infos, std::int32_t index);

    // The packet loop: rec becomes info's next packet and is checked (info may be null for
    // a record of no stream).
    void AddPacket(CMPEGStreamInfo* info, const CPacketInfo& rec);
    // The length of one packet as the reader delivered it.
    void CountPacketLength(std::uint32_t length);
    // Problem bits that the pass finds itself (gaps between packets and the like).
    void AddProblems(int target, std::uint64_t bits) { problems.bits[target] |= bits; }

    void Finish(const StreamInfos& infos);

    TargetProblems problems;
    std::int32_t severity[TargetCount] = {};

    std::int32_t records = 0;
    std::int32_t outsidePacks = 0;
    std::int32_t shorterThanSector = 0;
    std::int32_t longerThanSector = 0;
    std::int32_t longerThanDvdPack = 0;
    bool randomAccess = false;
    bool navigation = false;

private:
    void Raise(int target, std::int32_t level);
    void RaiseVideoCDs(std::int32_t level) { Raise(0, level); Raise(1, level); }
    void RaiseVideoCDsAndSuper(std::int32_t level) { RaiseVideoCDs(level); Raise(2, level); }
};

} // namespace svcdmpeg
