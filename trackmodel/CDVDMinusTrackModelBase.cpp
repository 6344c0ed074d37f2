/*
 * Lays out, checks and loads sessions that are parted by borders whose size depends on where the
 * earlier session ends. One calculation, borderOut, serves appending, checking, the closing
 * reserve and loading, so a change to its figures reaches all four. Appending needs a session
 * before the first track, and no session may follow an empty one. Loading works the other way
 * round: it starts from the reported pregaps and splits them back into border, run-out and pregap.
 */
#include "trackmodel/CDVDMinusTrackModelBase.h"

#include <new>

namespace orbx {

namespace {

// Lengths and starts go up to the next multiple of the alignment.
std::int64_t roundUp(std::int64_t blocks, std::int64_t alignment)
{
    const std::int64_t rest = blocks % alignment;
    return rest > 0 ? blocks + (alignment - rest) : blocks;
}

constexpr std::int64_t kMinimumTrack = 16;
constexpr std::int64_t kSmallestSpace = 32;
// What closing writes beyond the border.
constexpr std::int64_t kClosingExtra = 32;
constexpr std::int64_t kLeadIn = 96;
// Where the first session's border-out fills up to, and the ends that make borders larger.
constexpr std::int64_t kFillEnd = 65264;
constexpr std::int64_t kFillLimit = 65281;
constexpr std::int64_t kSmallDisc = 533985;
constexpr std::int64_t kMiddleDisc = 1267425;

} // namespace

CDVDMinusTrackModelBase::CDVDMinusTrackModelBase(std::int32_t type, std::int64_t alignment, std::int64_t trackPregap)
    : CSessionTrackModelBase(type, {4}, 32), alignment_(alignment), trackPregap_(trackPregap)
{
}

std::int32_t CDVDMinusTrackModelBase::AppendSession()
{
    if (GetSessionCount() >= GetMaxSessionCount() || (!sessions.empty() && sessions.back().trackCount == 0))
        return -1;
    try {
        // The end is read before the new record is added, so the border is sized from the disc as
        // the finished session leaves it.
        const std::int64_t end = GetTotalSize();
        const std::int32_t s = AddSessionRecord();
        if (s == 0)
            return 0;
        const Border b = borderAfter(s - 1, end);
        sessions[s - 1].leadOut = b.leadOut;
        sessions[s].leadIn = b.leadIn;
        return s;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Requested gaps are ignored: later tracks get the fixed pregap, and the first one keeps what its
// new record holds.
std::int32_t CDVDMinusTrackModelBase::AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t,
                                                  std::int64_t)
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
    if (t == 0) {
        track.number = 1;
    } else {
        const TrackEntry& previous = tracks[t - 1];
        track.number = previous.number + 1;
        track.pregap = trackPregap_;
        track.start = startAfter(previous, track.pregap);
        const std::int64_t aligned = roundUp(track.start, alignment_);
        // The pregap absorbs the shift, so it must be corrected before the start is overwritten.
        // With an alignment of 16, a start of 1000 moves to 1008 and the pregap grows by 8.
        track.pregap += aligned - track.start;
        track.start = aligned;
    }
    track.length = roundUp(length, alignment_);
    track.control = 5;
    track.trackMode = trackMode;
    return t;
}

bool CDVDMinusTrackModelBase::CanRecord(ISessionTrackStructure* structure)
{
    const std::int32_t count = structure->GetTrackCount();
    if (structure->GetSessionCount() > kMaxSessions || count > kMaxTracks || structure->IsEmpty())
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (structure->GetTrackType(i) != 1)
            return false;
        if (i + 1 < count && structure->GetTrackLength(i) + structure->GetTrackPostgap(i) < kMinimumTrack)
            return false;
        if (i == 0)
            continue;
        // The alignment is asked of the block where the pregap begins, not of the track's own
        // start.
        const std::int64_t gapStart = structure->GetTrackStart(i) - structure->GetTrackPregap(i);
        if (gapStart % alignment_ != 0)
            return false;
        if (structure->GetTrackSession(i) == structure->GetTrackSession(i - 1)) {
            // Within a session the earlier track's postgap helps to fill the required pregap.
            const std::int64_t between = structure->GetTrackPostgap(i - 1) + structure->GetTrackPregap(i);
            if (between < 0 || between < trackPregap_)
                return false;
        } else {
            const std::int64_t end = structure->GetTrackEnd(i - 1);
            const Border b = borderAfter(structure->GetTrackSession(i - 1), end);
            if (gapStart - end < b.leadIn + b.leadOut)
                return false;
        }
    }
    return true;
}

std::int64_t CDVDMinusTrackModelBase::GetSpaceForNextTrack(std::int64_t)
{
    if (tracks.empty())
        return capacity;
    std::int64_t left = capacity - GetTotalSize() - trackPregap_;
    // Rounding down keeps the offer usable after AppendTrack rounds lengths up. With an alignment
    // of 16, 47 blocks give 32, while 31 give 16, which is too little, so -1.
    left -= left % alignment_;
    return left >= kSmallestSpace ? left : -1;
}

std::int64_t CDVDMinusTrackModelBase::GetClosingReserve()
{
    if (sessions.empty())
        return 0;
    // For a later session that ends below block 533985 this is 96 + 6048 + 32 = 6176 blocks.
    const Border b = borderAfter(GetSessionCount() - 1, GetTotalSize());
    return b.leadIn + b.leadOut + kClosingExtra;
}

std::int64_t CDVDMinusTrackModelBase::borderOut(std::int32_t index, std::int64_t end)
{
    if (index != 0)
        return end < kSmallDisc ? 6048 : end < kMiddleDisc ? 7584 : 9632;
    // A first session that ends at block 50000 is filled with 15264 blocks up to 65264; with the
    // 28576 that follow, its border-out is 43840.
    const std::int64_t fill = end < kFillLimit ? kFillEnd - end : 0;
    return fill + (end < kSmallDisc ? 28576 : end < kMiddleDisc ? 37792 : 47008);
}

CDVDMinusTrackModelBase::Border CDVDMinusTrackModelBase::borderAfter(std::int32_t index, std::int64_t end) const
{
    return {kLeadIn, borderOut(index, end)};
}

// A border that the drive reports inside the pregap: 16 blocks stay the pregap, the lead-in
// takes 96 and the border-out the rest; a rest up to 16 blocks longer than the border-out
// that ends there is the previous track's run-out.
void CDVDMinusTrackModelBase::splitSessionGap(std::int32_t t)
{
    TrackEntry& track = tracks[t];
    if (track.pregap <= trackPregap_)
        return;
    TrackEntry& previous = tracks[t - 1];
    SessionEntry& before = sessions[previous.session];
    const std::int64_t rest = track.pregap - trackPregap_;
    // Too short to hold a lead-in: the whole rest becomes the lead-out, and the lead-in stays at
    // the 0 set by the caller.
    if (rest < kLeadIn) {
        before.leadOut = rest;
    } else {
        sessions[track.session].leadIn = kLeadIn;
        const std::int64_t border = rest - kLeadIn;
        const std::int64_t f = borderOut(previous.session, previous.end());
        // Example with a fixed pregap of 16, after a second session ending below 533985: a pregap
        // of 6168 leaves a rest of 6152 and a border of 6056. That is 8 more than 6048, so the
        // postgap becomes 8 and the lead-out 6048.
        if (border - f >= 1 && border - f <= 16) {
            previous.postgap = border - f;
            before.leadOut = f;
        } else {
            before.leadOut = border;
        }
    }
    track.pregap = trackPregap_;
}

void CDVDMinusTrackModelBase::LoadFromDiscInformation(ICDInfo* info)
{
    loadFrame(info, FrameRules{});
    for (std::int32_t t = 1; t < GetTrackCount(); ++t) {
        const std::int32_t p = tracks[t - 1].session, c = tracks[t].session;
        if (p == c)
            continue;
        // Both are cleared first because splitSessionGap returns early when the pregap is no
        // longer than the fixed one, and the border must then read as 0.
        sessions[p].leadOut = 0;
        sessions[c].leadIn = 0;
        splitSessionGap(t);
    }
    finishLoad(info);
}

} // namespace orbx
