#pragma once
// The record of one session that the disc layer, the session/track models, the image files
// and every image creator hand each other: a header of five signed 32-bit words, then seven
// words per track, in disc order, packed with no padding. A record always has room for one
// track entry, so that a record of no tracks is as large as a record of one.
//
// Address rules that every reader of the record shares: the session's data stream holds
// leadInLength blocks, the first track's pregap, then the tracks and the pregaps between
// them; its block 0 lies at address start[0] - pregap[0] - leadInLength. The pregap of track
// i lies right before start[i]; in a contiguous layout start[i-1] + length[i-1] equals
// start[i] - pregap[i]. On CD the first pregap begins at -150 and its user data at 0.
#include <cstddef>
#include <cstdint>

namespace orbx {

struct SessionTrackEntry {
    std::int32_t trackMode;     // 1 mode-1 data, 2 mode-2 data, 3 audio; a new entry holds 4
    std::int32_t pregap;        // blocks of pregap right before start
    std::int32_t start;         // address of the first user block (CUE "INDEX 01")
    std::int32_t length;        // user blocks of the track
    std::int32_t sectorFormat;  // the sector format to record: 8 mode 1, 13 mode 2; new: 0
    std::int32_t control;       // the control nibble: 0 audio, 4 data
    std::int32_t number;        // the track number hosts see
};

struct SessionLayout {
    std::int32_t readMode;      // read mode of the data stream: 0/2 raw, 1/3 raw + sub-channel, else 2048
    std::int32_t blockSize;     // bytes per block of the data stream
    std::int32_t leadInLength;  // blocks in front of the first track's pregap
    std::int32_t leadInInfo;    // sub-channel setting of raw data, 0 to 3; carried, never read here
    std::int32_t trackCount;    // entries that follow
    // Entry 0; entries 1 to trackCount - 1 follow it in the same allocation.
    SessionTrackEntry firstTrack;

    SessionTrackEntry* tracks() { return &firstTrack; }
    const SessionTrackEntry* tracks() const { return &firstTrack; }
    // Unchecked: i below trackCount.
    SessionTrackEntry& track(std::uint32_t i) { return tracks()[i]; }
    const SessionTrackEntry& track(std::uint32_t i) const { return tracks()[i]; }
};

inline constexpr std::uint32_t kSessionLayoutHeaderBytes = 20;
inline constexpr std::uint32_t kSessionTrackEntryBytes = 28;

static_assert(sizeof(SessionTrackEntry) == kSessionTrackEntryBytes);
static_assert(offsetof(SessionTrackEntry, trackMode) == 0 && offsetof(SessionTrackEntry, pregap) == 4 &&
              offsetof(SessionTrackEntry, start) == 8 && offsetof(SessionTrackEntry, length) == 12 &&
              offsetof(SessionTrackEntry, sectorFormat) == 16 && offsetof(SessionTrackEntry, control) == 20 &&
              offsetof(SessionTrackEntry, number) == 24);
static_assert(offsetof(SessionLayout, readMode) == 0 && offsetof(SessionLayout, blockSize) == 4 &&
              offsetof(SessionLayout, leadInLength) == 8 && offsetof(SessionLayout, leadInInfo) == 12 &&
              offsetof(SessionLayout, trackCount) == 16 &&
              offsetof(SessionLayout, firstTrack) == kSessionLayoutHeaderBytes);
static_assert(sizeof(SessionLayout) == 48);

// The most tracks a record can describe: its size still fits in 32 bits.
inline constexpr std::uint32_t kMaxSessionLayoutTracks = (0xFFFFFFFFu - 48u) / kSessionTrackEntryBytes + 1u;

// Bytes of a record of trackCount tracks: 48 + 28 x (trackCount - 1), 48 for none. Counts
// above kMaxSessionLayoutTracks do not fit; callers check them first.
constexpr std::uint32_t GetLayoutSize(std::uint32_t trackCount)
{
    return trackCount <= 1 ? 48u : 48u + kSessionTrackEntryBytes * (trackCount - 1u);
}

// Bytes that a record's own trackCount asks for (a negative count as none).
inline std::uint32_t GetLayoutSize(const SessionLayout& layout)
{
    return layout.trackCount <= 0 ? 48u : GetLayoutSize(static_cast<std::uint32_t>(layout.trackCount));
}

} // namespace orbx
