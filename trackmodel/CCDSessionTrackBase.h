#pragma once
// The layout rules of compact discs: a 150-block pregap before the first track, lead-in and
// lead-out between sessions, the 2 run-out blocks of a track written on its own, tracks of
// at least 300 blocks, at most 99 tracks and sessions, and the 18, 21, 63, 74 and 80 minute
// capacities. It also reads a CD's sessions and tracks from the disc information.
#include "trackmodel/CSessionTrackModelBase.h"

#include <cstdint>
#include <vector>

namespace orbx {

class ICDInfo;

class CCDSessionTrackBase : public CSessionTrackModelBase {
public:
    bool CanRecord(ISessionTrackStructure* structure) override;              // slot 35
    std::int32_t AppendSession() override;                                   // slot 41
    std::int32_t AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                             std::int64_t postgap) override;                 // slot 42
    bool IsTrackModeSupported(std::int32_t) override { return true; }       // slot 44
    IEnum* EnumTrackModes() override;                                        // slot 45
    bool SupportsPregapControl() override { return true; }                  // slot 46
    // Neither the last track's postgap nor the closing reserve is taken off.
    std::int64_t GetSpaceForNextTrack(std::int64_t pregap) override;         // slot 50
    std::int64_t GetClosingReserve() override;                               // slot 51
    // Always the remaining capacity, rewritable or not.
    std::int64_t GetUsableCapacity() override { return GetRemainingCapacity(); }  // slot 53
    std::int32_t GetMaxTrackCount() override { return kMaxTracks; }         // slot 54
    std::int32_t GetMaxSessionCount() override { return kMaxSessions; }     // slot 55
    std::int32_t GetMaxTracksPerSession() override { return kMaxTracks; }   // slot 56

    // Fills the empty model from the disc's replies, once, right after construction.
    void LoadCDModel(ICDInfo* info);

    static constexpr std::int64_t kFirstPregap = 150;
    static constexpr std::int64_t kPregap = 150;
    // Before a data track that follows a track of another mode in the same session.
    static constexpr std::int64_t kModeChangePregap = 225;
    static constexpr std::int64_t kRunOut = 2;
    static constexpr std::int64_t kMinimumTrack = 300;
    static constexpr std::int64_t kLeadIn = 4500;
    static constexpr std::int64_t kFirstLeadOut = 6750;
    static constexpr std::int64_t kLeadOut = 2250;
    // Lead-out plus lead-in in front of a session's first pregap.
    static constexpr std::int64_t kFirstSessionGap = kFirstLeadOut + kLeadIn;
    static constexpr std::int64_t kSessionGap = kLeadOut + kLeadIn;
    static constexpr std::int32_t kMaxTracks = 99;
    static constexpr std::int32_t kMaxSessions = 99;

protected:
    explicit CCDSessionTrackBase(std::int32_t type);

    std::vector<std::int64_t> capacityList(std::int64_t limit) override;

private:
    // What the first pass over the replies found out for the hidden-track test.
    struct FirstTrackFacts {
        bool startsAbovePregap = false;
        bool sessionZeroAudioOnly = true;
    };

    // The steps of LoadCDModel, in their order.
    FirstTrackFacts loadTracks(ICDInfo* info, std::int64_t replyCount, std::int32_t lastTrackNumber);
    void insertHiddenFirstTrack();
    void findSessionBoundaries();
    void recoverPregaps();
    void findRunOut(ICDInfo* info);
};

} // namespace orbx
