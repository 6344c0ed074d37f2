#pragma once
// Media on which every gap is a constant: DVD+R, DVD+R DL and BD-R. Tracks start on fixed
// block boundaries, sessions are parted by a fixed lead-out and lead-in, and the limits on
// tracks and sessions are fixed numbers; the seven parameters come with the construction
// and stay with the model (a copy of another model's state does not change them).
#include "trackmodel/CSessionTrackModelBase.h"

#include <cstdint>

namespace orbx {

class ICDInfo;

struct ConstantGapParameters {
    // Track starts are multiples of it; appended lengths are rounded up to it; it is also
    // the closing reserve.
    std::int32_t alignment;
    // Added to the alignment for the least length + postgap of every track but the last.
    std::int32_t extraMinimumTrack;
    std::int32_t sessionLeadIn;
    std::int32_t sessionLeadOut;
    std::int32_t maxTracks;
    std::int32_t maxSessions;
    std::int32_t maxTracksPerSession;
};

inline constexpr ConstantGapParameters kDVDPlusRGaps{16, 16, 1024, 1024, 2865, 191, 15};
inline constexpr ConstantGapParameters kBDRGaps{32, 0, 0, 0, 7927, 7927, 7927};

class CConstantGapSessionTrackModelBase : public CSessionTrackModelBase {
public:
    bool CanRecord(ISessionTrackStructure* structure) override;              // slot 35
    std::int32_t AppendSession() override;                                   // slot 41
    // The requested pregap (0 for -1) in front of the track; no postgap; the start is not
    // aligned here. Never refuses a track.
    std::int32_t AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                             std::int64_t postgap) override;                 // slot 42
    std::int64_t GetSpaceForNextTrack(std::int64_t pregap) override;         // slot 50
    std::int64_t GetClosingReserve() override;                               // slot 51
    std::int32_t GetMaxTrackCount() override { return gaps_.maxTracks; }    // slot 54
    std::int32_t GetMaxSessionCount() override { return gaps_.maxSessions; }  // slot 55
    std::int32_t GetMaxTracksPerSession() override { return gaps_.maxTracksPerSession; }  // slot 56

    // Fills the empty model from the disc's replies, once, right after construction.
    void LoadFromDiscInformation(ICDInfo* info);

protected:
    CConstantGapSessionTrackModelBase(std::int32_t type, const ConstantGapParameters& gaps);

    const ConstantGapParameters& gaps() const { return gaps_; }

private:
    const ConstantGapParameters gaps_;
};

} // namespace orbx
