#pragma once
// What every session/track model knows of its medium: the sessions and tracks laid out on it
// and the medium's fixed answers. A plain record, copied whole for a snapshot.
#include <cstdint>
#include <vector>

namespace orbx {

struct SessionEntry {
    // Blocks between the end of the previous session's lead-out and this session's first
    // pregap.
    std::int64_t leadIn = 0;
    // Blocks after the session's last track.
    std::int64_t leadOut = 0;
    // The session's tracks are trackCount consecutive records from firstTrack.
    std::int32_t firstTrack = 0;
    std::int32_t trackCount = 0;
    // In the codes of option key 5; -1 while not fixed.
    std::int32_t writeMode = -1;
};

struct TrackEntry {
    // As shown to hosts: 1, 2, ...; 0 for a hidden first track.
    std::int32_t number = 0;
    // 1 Mode 1 data, 2 Mode 2 data, 3 audio, 0 any other.
    std::int32_t trackMode = 0;
    std::int64_t pregap = 0;
    std::int64_t start = 0;
    std::int64_t length = 0;
    // Blocks after the track that still belong to it (the run-out of a track written alone).
    std::int64_t postgap = 0;
    // The track-mode nibble of TRACK INFORMATION: 0 audio, 4 data uninterrupted, 5 data
    // incremental.
    std::int32_t control = 0;
    std::int32_t session = 0;

    std::int64_t end() const { return start + length + postgap; }
};

struct CSessionTrackState {
    std::int64_t capacity = 0;
    // The disc takes no further session.
    bool closed = false;
    std::int32_t defaultWriteMode = -1;
    std::int32_t currentSession = -1;
    // 1 when a CD's first pregap became a track numbered 0.
    std::int32_t hiddenFirstTrack = 0;
    std::vector<SessionEntry> sessions;
    std::vector<TrackEntry> tracks;
    // Read modes of the session descriptors: 0 and 2 raw blocks, 1 and 3 raw blocks with
    // sub-channel, 4 user data.
    std::vector<std::int32_t> readModes;
    std::vector<std::int32_t> extraModes;
    bool constantGaps = false;
    std::int32_t discType = -1;
    // Blocks every track costs beyond its data on this medium.
    std::int64_t trackOverhead = 0;
    bool erasable = false;
    // The whole capacity is usable, whatever is recorded.
    bool rewritable = false;
};

} // namespace orbx
