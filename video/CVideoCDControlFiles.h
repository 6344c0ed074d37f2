#pragma once
// The control files in the data track of a video CD 1.1, a video CD 2.0 or a super video CD,
// built in memory from the laid-out MPEG tracks: INFO and ENTRIES on every disc, the play
// lists (PSD) and their list-id offset table (LOT) on the kinds with playback control, and
// TRACKS.SVD, SEARCH.DAT and SCANDATA.DAT on a super video CD. Multi-byte numbers are
// big-endian; disc addresses are BCD minute, second and frame of LBA + 150.
//
// The imager builds PSD and LOT before INFO, because INFO holds the PSD's size and the
// highest list id.
#include "fs/svcdmpeg/CPacketInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbx {

// Tested as bits: 4 marks the super video CD, 2 and 4 the kinds with playback control.
enum VideoCDKind : std::int32_t { VideoCD11 = 1, VideoCD20 = 2, SuperVideoCD = 4 };

inline bool IsSuperVideoCD(std::int32_t kind) { return (kind & SuperVideoCD) != 0; }
inline bool HasPlaybackControl(std::int32_t kind) { return (kind & (VideoCD20 | SuperVideoCD)) != 0; }

// What the control files need of one laid-out MPEG track (CD track number = index + 2).
struct VideoCDTrackFacts {
    std::uint32_t start = 0;     // LBA of its first sector after the pregap
    std::uint32_t frontFill = 0; // empty sectors before its first packet
    std::uint32_t leadingEmpty = 0;
    std::uint32_t trailingEmpty = 0;
    double duration = 0.0;       // seconds, from the analysis
    double waitTime = 0.0;       // seconds, for its play list
    bool pal = false;            // its first video stream has a PAL picture size
    std::uint32_t audioStreams = 0;
    bool hasVideo = false;       // a video stream whose compatibility mask is not 0
    bool svcdPal = false;        // that mask has the super-video-CD PAL picture size
    // The packet records of the analysis, one per sector after the front fill; not owned.
    // The first packetCount of them are the track's.
    const std::vector<svcdmpeg::CPacketInfo>* packets = nullptr;
    std::uint32_t packetCount = 0;
};

class CVideoCDControlFiles {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Tracks = std::vector<VideoCDTrackFacts>;

    static constexpr std::size_t SectorSize = 2048;
    static constexpr std::size_t LotSize = 65536;
    static constexpr std::size_t AlbumSize = 16;

    CVideoCDControlFiles();

    // Empty INFO (with an album of 16 spaces) and ENTRIES, no PSD, TRACKS or scan tables,
    // and the LOT in its empty form.
    void Reset();

    // album: the narrow album text; up to 16 bytes of it are used, the rest are spaces.
    void WriteInfo(std::int32_t kind, const std::string& album, const Tracks& tracks,
                   std::uint16_t volumeCount = 1, std::uint16_t volumeNumber = 1);
    void WriteEntries(std::int32_t kind, const Tracks& tracks);
    // The play lists, the end list and then the LOT, with list ids turned into offsets.
    void WritePlaybackControl(const Tracks& tracks);
    void WriteTracksFile(const Tracks& tracks);
    // False when no track holds a random-access video packet to serve as a scan point, or
    // when the tracks are too long for the files' 16-bit counts and offsets (some 3 hours).
    bool WriteSearchAndScanData(const Tracks& tracks);

    const Bytes& info() const { return info_; }
    const Bytes& entries() const { return entries_; }
    const Bytes& psd() const { return psd_; }
    const Bytes& lot() const { return lot_; }
    const Bytes& tracksFile() const { return tracks_; }
    const Bytes& search() const { return search_; }
    const Bytes& scanData() const { return scan_; }
    std::uint16_t highestListId() const { return highestListId_; }

    // Three BCD bytes minute, second, frame of an absolute frame count.
    static void WriteMsf(std::uint32_t frames, std::uint8_t* out);
    static void WriteLbaMsf(std::uint32_t lba, std::uint8_t* out) { WriteMsf(lba + 150, out); }
    static std::uint8_t Bcd(std::uint32_t value);
    // Scan points 0 .. P-1 of one file, each three bytes from base; set says which hold an
    // address. Fills the unset points of [from, to) from the set ones around them.
    static void FillScanGaps(Bytes& file, std::size_t base, const std::vector<bool>& set,
                             std::size_t from, std::size_t to);

private:
    void FinalizePlaybackControl();
    void ResetLot();

    Bytes info_, entries_, psd_, lot_, tracks_, search_, scan_;
    std::uint16_t highestListId_ = 0;
};

} // namespace orbx
