/*
 * Builds, checks and loads session and track layouts whose gaps and limits come from one fixed
 * parameter set. Appending needs a session before the first track, and a further session is
 * refused while the last one is empty. Loading takes the frame from the disc's replies first, then
 * splits each session gap out of the pregap that contains it, and finishes last.
 */
#include "trackmodel/CConstantGapSessionTrackModelBase.h"

#include <new>
#include <vector>

namespace orbx {

namespace {

constexpr std::int64_t kSmallestSpace = 16;

// With an alignment of 16, 100 blocks become 112 and 96 stay 96. The alignment is a divisor and
// must not be 0.
std::int64_t roundUp(std::int64_t blocks, std::int64_t alignment)
{
    const std::int64_t rest = blocks % alignment;
    return rest > 0 ? blocks + (alignment - rest) : blocks;
}

} // namespace

// The base is constructed before gaps_, so it takes its value from the argument and not from the
// member.
CConstantGapSessionTrackModelBase::CConstantGapSessionTrackModelBase(std::int32_t type,
                                                                     const ConstantGapParameters& gaps)
    : CSessionTrackModelBase(type, {4}, gaps.extraMinimumTrack), gaps_(gaps)
{
    constantGaps = true;
}

std::int32_t CConstantGapSessionTrackModelBase::AppendSession()
{
    if (GetSessionCount() >= gaps_.maxSessions || (!sessions.empty() && sessions.back().trackCount == 0))
        return -1;
    try {
        const std::int32_t s = AddSessionRecord();
        if (s == 0)
            return 0;
        // The first session gets neither value here; the gap belongs to the pair of sessions and
        // is known once the second one opens.
        sessions[s - 1].leadOut = gaps_.sessionLeadOut;
        sessions[s].leadIn = gaps_.sessionLeadIn;
        return s;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

std::int32_t CConstantGapSessionTrackModelBase::AppendTrack(std::int64_t length, std::int32_t trackMode,
                                                            std::int64_t pregap, std::int64_t)
{
    if (sessions.empty())
        return -1;
    std::int32_t t;
    try {
        t = AppendTrackRecord();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    TrackEntry& track = tracks[t];
    track.pregap = pregap == -1 ? 0 : pregap;
    if (t == 0) {
        track.number = 1;
        track.start = track.pregap;
    } else {
        track.number = tracks[t - 1].number + 1;
        track.start = startAfter(tracks[t - 1], track.pregap);
    }
    track.length = roundUp(length, gaps_.alignment);
    track.control = 4;
    track.trackMode = trackMode;
    return t;
}

bool CConstantGapSessionTrackModelBase::CanRecord(ISessionTrackStructure* structure)
{
    const std::int32_t count = structure->GetTrackCount();
    const std::int32_t sessionCount = structure->GetSessionCount();
    if (sessionCount > gaps_.maxSessions || count > gaps_.maxTracks || structure->IsEmpty())
        return false;
    for (std::int32_t s = 0; s < sessionCount; ++s)
        if (structure->GetSessionTrackCount(s) > gaps_.maxTracksPerSession)
            return false;
    // Both parameter sets in the header come to 32 blocks: 16 + 16 and 32 + 0. The last track is
    // exempt from this minimum.
    const std::int64_t minimumTrack = std::int64_t(gaps_.alignment) + gaps_.extraMinimumTrack;
    for (std::int32_t i = 0; i < count; ++i) {
        if (structure->GetTrackType(i) != 1)
            return false;
        if (i + 1 < count && structure->GetTrackLength(i) + structure->GetTrackPostgap(i) < minimumTrack)
            return false;
        if (i == 0)
            continue;
        if (structure->GetTrackStart(i) % gaps_.alignment != 0)
            return false;
        // The pregap counts as part of this distance. With kDVDPlusRGaps it must reach 2048
        // blocks; with kBDRGaps it is 0, so only an overlap fails.
        if (structure->GetTrackSession(i) != structure->GetTrackSession(i - 1) &&
            structure->GetTrackStart(i) - structure->GetTrackEnd(i - 1) <
                std::int64_t(gaps_.sessionLeadIn) + gaps_.sessionLeadOut)
            return false;
    }
    return true;
}

std::int64_t CConstantGapSessionTrackModelBase::GetSpaceForNextTrack(std::int64_t pregap)
{
    if (tracks.empty())
        return capacity;
    const TrackEntry& last = tracks.back();
    // The last track's postgap is not taken off. Exactly 16 blocks left are still offered, 15 give
    // -1.
    const std::int64_t left = capacity - last.start - last.length - (pregap == -1 ? 0 : pregap);
    return left >= kSmallestSpace ? left : -1;
}

std::int64_t CConstantGapSessionTrackModelBase::GetClosingReserve()
{
    return sessions.empty() ? 0 : gaps_.alignment;
}

void CConstantGapSessionTrackModelBase::LoadFromDiscInformation(ICDInfo* info)
{
    FrameRules rules;
    rules.constantGaps = true;
    loadFrame(info, rules);
    const std::int64_t sessionGap = std::int64_t(gaps_.sessionLeadIn) + gaps_.sessionLeadOut;
    // With kDVDPlusRGaps, a pregap of 2064 at a session change becomes 16, and 1024 blocks each go
    // to the lead-out and the lead-in. A shorter pregap than the session gap is left whole.
    for (std::int32_t t = 1; t < GetTrackCount(); ++t) {
        TrackEntry& track = tracks[t];
        const std::int32_t p = tracks[t - 1].session;
        if (track.session == p || track.pregap < sessionGap)
            continue;
        track.pregap -= sessionGap;
        sessions[p].leadOut = gaps_.sessionLeadOut;
        sessions[track.session].leadIn = gaps_.sessionLeadIn;
    }
    finishLoad(info);
}

} // namespace orbx
