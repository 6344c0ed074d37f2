#include "video/VideoCDLayout.h"

#include "driver/SessionLayout.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"
#include "video/svcdmpeg/CMPEGStreamInfo.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace orbx {

namespace {

std::uint32_t FillOf(std::uint32_t margin, std::uint32_t empty)
{
    return margin > empty ? margin - empty : 0;
}

} // namespace

VideoCDMargins MarginsOf(std::int32_t kind)
{
    if (IsSuperVideoCD(kind))
        return {0, 0};
    return {30, 45};
}

VideoCDSource CountEmptyPackets(const std::vector<svcdmpeg::CPacketInfo>& records, std::uint32_t count)
{
    VideoCDSource s;
    s.packets = std::min<std::uint32_t>(count, std::uint32_t(records.size()));
    while (s.leadingEmpty < s.packets && records[s.leadingEmpty].kind == svcdmpeg::KindZeroBlock)
        ++s.leadingEmpty;
    while (s.leadingEmpty + s.trailingEmpty < s.packets &&
           records[s.packets - 1 - s.trailingEmpty].kind == svcdmpeg::KindZeroBlock)
        ++s.trailingEmpty;
    return s;
}

VideoCDLayout::VideoCDLayout(std::int32_t kind, const std::vector<VideoCDSource>& sources)
    : kind_(kind)
{
    if (sources.empty())
        throw std::invalid_argument("a video CD needs at least one MPEG track");
    if (sources.size() > MaxTracks)
        throw std::invalid_argument("a video CD holds at most 98 MPEG tracks");
    const VideoCDMargins margins = MarginsOf(kind);
    const bool svcd = IsSuperVideoCD(kind);
    std::uint32_t end = DataTrackLength;
    tracks_.reserve(sources.size());
    for (std::size_t k = 0; k < sources.size(); ++k) {
        VideoCDTrackPlan t;
        t.source = sources[k];
        t.frontFill = FillOf(margins.front, t.source.leadingEmpty);
        t.rearFill = FillOf(margins.rear, t.source.trailingEmpty);
        t.start = end + Pregap;
        t.length = t.frontFill + t.source.packets + t.rearFill;
        end = t.start + t.length;
        t.fileStart = t.start + t.frontFill + t.source.leadingEmpty;
        t.fileSize = std::uint64_t(t.source.packets) * 2048;
        t.fileNumber = svcd ? 0 : std::uint32_t(k + 1);
        t.sectorFile = svcd ? 1 : std::uint32_t(k + 1);
        t.fillFile = std::uint32_t(k + 1);
        tracks_.push_back(t);
    }
}

std::string VideoCDLayout::FileName(std::size_t k) const
{
    char name[16];
    std::snprintf(name, sizeof name, IsSuperVideoCD(kind_) ? "AVSEQ%02u.MPG" : "AVSEQ%02u.DAT",
                  unsigned(k + 1));
    return name;
}

const char* VideoCDLayout::MpegFolder() const { return IsSuperVideoCD(kind_) ? "MPEG2" : "MPEGAV"; }

const char* VideoCDLayout::ControlFolder() const { return IsSuperVideoCD(kind_) ? "SVCD" : "VCD"; }

void VideoCDLayout::Fill(SessionLayout& layout) const
{
    layout.readMode = 0;
    layout.blockSize = BlockSize;
    layout.trackCount = std::int32_t(tracks_.size() + 1);
    auto put = [&](std::uint32_t i, std::uint32_t start, std::uint32_t length) {
        SessionTrackEntry& e = layout.track(i);
        e.number = std::int32_t(i + 1);
        e.start = std::int32_t(start);
        e.length = std::int32_t(length);
        e.pregap = Pregap;
        e.trackMode = Mode2;
        e.sectorFormat = Mode2SectorFormat;
        e.control = DataControl;
    };
    put(0, 0, DataTrackLength);
    for (std::size_t k = 0; k < tracks_.size(); ++k)
        put(std::uint32_t(k + 1), tracks_[k].start, tracks_[k].length);
}

std::uint32_t VideoCDLayout::FillerSectors(std::uint64_t volumeSectors)
{
    if (volumeSectors > DataTrackLength)
        throw std::length_error("the volume and its control files do not fit in the 300 sectors "
                                "of the data track");
    return DataTrackLength - std::uint32_t(volumeSectors);
}

VideoCDTrackFacts VideoCDLayout::Facts(std::size_t k) const
{
    const VideoCDTrackPlan& t = tracks_.at(k);
    VideoCDTrackFacts f;
    f.start = t.start;
    f.frontFill = t.frontFill;
    f.leadingEmpty = t.source.leadingEmpty;
    f.trailingEmpty = t.source.trailingEmpty;
    return f;
}

void VideoCDLayout::AddAnalysis(VideoCDTrackFacts& facts, const svcdmpeg::CMPEGAnalyzer& analysis)
{
    facts.duration = analysis.duration();
    facts.packets = &analysis.records();
    facts.packetCount = std::uint32_t(std::max(analysis.recordCount(), 0));
    facts.audioStreams = 0;
    const svcdmpeg::CMPEGStreamInfo* video = nullptr;
    for (const auto& info : analysis.streamInfos()) {
        if (!info)
            continue;
        if (info->kind == svcdmpeg::KindAudio)
            ++facts.audioStreams;
        else if (info->kind == svcdmpeg::KindVideo && !video)
            video = info.get();
    }
    const std::uint32_t mask = video ? video->mask : 0;
    facts.pal = (mask & (svcdmpeg::flags::SvcdPalSize | svcdmpeg::flags::VcdPalSize)) != 0;
    facts.hasVideo = mask != 0;
    facts.svcdPal = (mask & svcdmpeg::flags::SvcdPalSize) != 0;
}

} // namespace orbx
