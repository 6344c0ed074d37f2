#include "video/svcdmpeg/CComplianceVerdict.h"

#include "fs/svcdmpeg/CPacketInfo.h"
#include "fs/svcdmpeg/CStreamTable.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/PackParsing.h"

#include <algorithm>

namespace svcdmpeg {

namespace {

constexpr std::int32_t DvdPackSize = 2048;
constexpr std::int32_t SvcdMinPacks = 300;
constexpr std::int32_t VcdMinPacks = 150;

std::int32_t Share(std::int32_t part, std::int32_t count)
{
    return std::int32_t(std::int64_t(part) * 100 / count);
}

} // namespace

CComplianceVerdict::StreamInfos CComplianceVerdict::MakeStreamInfos(const CStreamTable& table)
{
    StreamInfos infos;
    for (int i = 0; i < CStreamTable::Entries; ++i) {
        const CStreamState& entry = table.current[i];
        const CPacketInfo* rec = entry.previous ? entry.previous : entry.last;
        if (!rec)
            continue;
        infos.push_back(CMPEGStreamInfo::Create(*rec, i, entry.packetCount));
    }
    return infos;
}

CMPEGStreamInfo* CComplianceVerdict::Find(const StreamInfos& infos, std::int32_t index)
{
    for (const auto& info : infos)
        if (info->index == index)
            return info.get();
    return nullptr;
}

void CComplianceVerdict::AddPacket(CMPEGStreamInfo* info, const CPacketInfo& rec)
{
    ++records;
    TargetProblems result;
    if (info) {
        const std::int32_t n = std::int32_t(info->packets.size());
        info->packets.push_back(&rec);
        info->Check(result, n, rec);
    }
    const std::uint32_t f = rec.flags;
    if (!(f & flags::Vcd)) {
        for (int t : {0, 1})
            if (!result.bits[t])
                result.bits[t] = problem::Multiplex;
    }
    if (!(f & flags::Svcd) && !result.bits[2])
        result.bits[2] = problem::Multiplex;
    if (!(f & flags::DvdVideo) && !result.bits[3])
        result.bits[3] = problem::Multiplex;
    for (int t = 0; t < TargetCount; ++t)
        problems.bits[t] |= result.bits[t];

    if (rec.IsParsedVideo() && rec.stream.video.randomAccess)
        randomAccess = true;
    if (rec.systemHeader && rec.systemHeader->navigationPack)
        navigation = true;
    if (!(f & flags::PackBits))
        ++outsidePacks;
}

void CComplianceVerdict::CountPacketLength(std::uint32_t length)
{
    if (length > std::uint32_t(SectorPackSize))
        ++longerThanSector;
    if (length < std::uint32_t(SectorPackSize))
        ++shorterThanSector;
    if (length > std::uint32_t(DvdPackSize))
        ++longerThanDvdPack;
}

void CComplianceVerdict::Raise(int target, std::int32_t level)
{
    severity[target] = std::max(severity[target], level);
}

void CComplianceVerdict::Finish(const StreamInfos& infos)
{
    const std::int32_t count = records;
    if (count < SvcdMinPacks) {
        problems.bits[2] |= problem::Multiplex;
        Raise(2, 4);
    }
    if (count < VcdMinPacks) {
        problems.AddVideoCDs(problem::Multiplex);
        RaiseVideoCDs(4);
    }

    const std::int32_t outside = count ? Share(outsidePacks, count) : 100;
    for (int t = 0; t < TargetCount; ++t)
        Raise(t, outside > 40 ? 4 : outside > 20 ? 3 : outside > 1 ? 2 : 0);
    if (outside > 1)
        problems.AddAll(problem::VideoLayout | problem::AudioLayout);

    const std::int32_t shorter = count ? Share(shorterThanSector, count) : 0;
    if (count == 0 || shorter > 30)
        RaiseVideoCDsAndSuper(3);
    else if (shorter > 1)
        RaiseVideoCDsAndSuper(2);

    const std::int32_t longer = count ? Share(longerThanSector, count) : 0;
    if (count == 0 || longer > 10)
        RaiseVideoCDsAndSuper(4);
    else if (longer > 3)
        RaiseVideoCDsAndSuper(3);

    const std::int32_t overDvd = count ? Share(longerThanDvdPack, count) : 0;
    if (count == 0 || overDvd > 10)
        Raise(3, 4);
    else if (overDvd > 3)
        Raise(3, 3);

    // A video CD holds one video and one audio stream; the first zero-block "stream" is no
    // stream of the source.
    std::int32_t streams = 0;
    bool zeroBlocksSeen = false;
    for (const auto& info : infos) {
        if (info->kind == KindZeroBlock && !zeroBlocksSeen) {
            zeroBlocksSeen = true;
            continue;
        }
        ++streams;
    }
    if (streams != 2)
        problems.AddVideoCDs(problem::Multiplex);

    for (const auto& info : infos) {
        const std::uint32_t m = info->mask;
        if (!(m & flags::Vcd))
            RaiseVideoCDs(2);
        if (!(m & flags::Svcd))
            Raise(2, 2);
        if (!(m & flags::VcdStructure))
            RaiseVideoCDs(1);
        if (!(m & flags::DvdVideo))
            Raise(3, 2);
        if (!(m & flags::SvcdStructure))
            Raise(2, 1);
        if (m & flags::Iso11172Pack)
            Raise(2, 3);
        if (m & flags::Iso13818Pack)
            RaiseVideoCDs(3);
    }

    if (!randomAccess) {
        problems.AddVideoCDsAndSuper(problem::VideoLayout);
        RaiseVideoCDsAndSuper(4);
    }
    if (!navigation) {
        problems.bits[3] |= problem::VideoLayout;
        Raise(3, 4);
    }
}

} // namespace svcdmpeg
