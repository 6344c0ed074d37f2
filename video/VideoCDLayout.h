#pragma once
// Where the tracks of a video CD or super video CD lie: a 300-sector data track at LBA 0
// holding the volume and its control files, then one mode-2 track per MPEG source after a
// 150-sector pregap. Each packet of a source becomes one sector; on the video CDs empty
// sectors before and after the packets make up the margins that players expect, counting the
// source's own leading and trailing empty packets towards them.
#include "video/CVideoCDControlFiles.h"
#include "fs/svcdmpeg/CPacketInfo.h"

namespace svcdmpeg {
class CMPEGAnalyzer;
}

#include <cstdint>
#include <string>
#include <vector>

namespace orbx {

struct SessionLayout;

struct VideoCDMargins {
    std::uint32_t front;
    std::uint32_t rear;
};

// 30 and 45 sectors on the video CDs, none on a super video CD.
VideoCDMargins MarginsOf(std::int32_t kind);

// What one analysed source brings to the layout.
struct VideoCDSource {
    std::uint32_t packets = 0;  // packet records, one sector each
    std::uint32_t leadingEmpty = 0;
    std::uint32_t trailingEmpty = 0;
};

// The first count records as a source: leading and trailing runs of empty (zero-block)
// packets, which do not overlap.
VideoCDSource CountEmptyPackets(const std::vector<svcdmpeg::CPacketInfo>& records, std::uint32_t count);

struct VideoCDTrackPlan {
    VideoCDSource source;
    std::uint32_t frontFill = 0;
    std::uint32_t rearFill = 0;
    std::uint32_t start = 0;  // LBA of the first sector after the pregap
    std::uint32_t length = 0; // front fill + packets + rear fill
    // The MPEG file entry of the volume: from the first non-empty packet, one 2048-byte
    // block per packet.
    std::uint32_t fileStart = 0;
    std::uint64_t fileSize = 0;
    std::uint32_t fileNumber = 0;   // of the file entry
    std::uint32_t sectorFile = 0;   // in the sub-headers of the MPEG sectors
    std::uint32_t fillFile = 0;     // in the sub-headers of the fills
};

class VideoCDLayout {
public:
    static constexpr std::uint32_t MaxTracks = 98;
    static constexpr std::uint32_t DataTrackLength = 300;
    static constexpr std::uint32_t Pregap = 150;
    static constexpr std::int32_t BlockSize = 2352;
    static constexpr std::int32_t Mode2 = 2;
    static constexpr std::int32_t Mode2SectorFormat = 9; // mode 2, 2336 bytes
    static constexpr std::int32_t DataControl = 4;

    // Throws std::invalid_argument with no source or more than MaxTracks.
    VideoCDLayout(std::int32_t kind, const std::vector<VideoCDSource>& sources);

    std::int32_t kind() const { return kind_; }
    const std::vector<VideoCDTrackPlan>& tracks() const { return tracks_; }
    // "AVSEQ01.DAT" ... on the video CDs, "AVSEQ01.MPG" ... on a super video CD.
    std::string FileName(std::size_t k) const;
    const char* MpegFolder() const;
    const char* ControlFolder() const;

    // The session record: the data track, then the MPEG tracks, each after its pregap.
    // layout must have room for tracks().size() + 1 entries.
    void Fill(SessionLayout& layout) const;

    // Sectors of zero form-1 filler after the volume's own sectors, so that the data track is
    // exactly 300 sectors. Throws std::length_error when the volume does not fit.
    static std::uint32_t FillerSectors(std::uint64_t volumeSectors);

    // The facts the control files need of track k, with the analysis's own figures.
    VideoCDTrackFacts Facts(std::size_t k) const;
    // Adds what the analysis of track k says: duration, packets, picture standard, streams.
    static void AddAnalysis(VideoCDTrackFacts& facts, const svcdmpeg::CMPEGAnalyzer& analysis);

private:
    std::int32_t kind_;
    std::vector<VideoCDTrackPlan> tracks_;
};

} // namespace orbx
