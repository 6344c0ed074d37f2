#pragma once
// Media written in incremental tracks whose sessions are closed by a border that grows with
// where the session ends: DVD-R, DVD-RW in sequential use and DVD-R DL in layer-jump
// recording, and on the same pattern, with 32-block units and its own border table, HD
// DVD-R. Tracks start on the alignment and lengths are rounded up to it; requested gaps are
// not honoured.
#include "trackmodel/CSessionTrackModelBase.h"

#include <cstdint>
#include <vector>

namespace orbx {

class ICDInfo;

class CDVDMinusTrackModelBase : public CSessionTrackModelBase {
public:
    bool CanRecord(ISessionTrackStructure* structure) override;              // slot 35
    std::int32_t AppendSession() override;                                   // slot 41
    // Ignores the requested gaps: the first track has none, a later one the medium's pregap
    // and what brings its start onto the alignment. Never refuses a track.
    std::int32_t AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                             std::int64_t postgap) override;                 // slot 42
    std::int64_t GetSpaceForNextTrack(std::int64_t pregap) override;         // slot 50
    std::int64_t GetClosingReserve() override;                               // slot 51
    std::int32_t GetMaxTrackCount() override { return kMaxTracks; }         // slot 54
    std::int32_t GetMaxSessionCount() override { return kMaxSessions; }     // slot 55
    // What is left of the track limit.
    std::int32_t GetMaxTracksPerSession() override { return kMaxTracks - GetTrackCount(); }  // slot 56

    // Fills the empty model from the disc's replies, once, right after construction.
    void LoadFromDiscInformation(ICDInfo* info);

    static constexpr std::int32_t kMaxTracks = 2302;
    static constexpr std::int32_t kMaxSessions = 2302;

    // The gaps in front of the session that follows one ending at end: the next session's
    // lead-in and this one's lead-out (its border-out).
    struct Border {
        std::int64_t leadIn;
        std::int64_t leadOut;
    };

    // DVD-R border-out after session index ending at end: 6048, 7584 or 9632 blocks for a
    // later session; for the first one a fill up to block 65264 (negative for an end of
    // 65265 to 65280, as drives report it) plus 28576, 37792 or 47008.
    static std::int64_t borderOut(std::int32_t index, std::int64_t end);

protected:
    // The DVD-R family: alignment 16, pregap 16 between tracks.
    explicit CDVDMinusTrackModelBase(std::int32_t type) : CDVDMinusTrackModelBase(type, 16, 16) {}
    CDVDMinusTrackModelBase(std::int32_t type, std::int64_t alignment, std::int64_t trackPregap);

    // The border after session index ending at end; on DVD-R a lead-in of 96 and the
    // border-out.
    virtual Border borderAfter(std::int32_t index, std::int64_t end) const;
    // The session-gap step of loading: how the pregap of track t, which opens a new session,
    // splits into the border before it and the pregap proper.
    virtual void splitSessionGap(std::int32_t t);

    std::int64_t alignment() const { return alignment_; }
    std::int64_t trackPregap() const { return trackPregap_; }

private:
    const std::int64_t alignment_;
    // Between tracks of one session; also the least postgap + pregap there.
    const std::int64_t trackPregap_;
};

} // namespace orbx
