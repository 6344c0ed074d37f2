/*
 * Places the sessions and tracks of a compact disc one after another in block addresses, and tests
 * another structure against the disc's limits. AppendSession has to come first, because
 * AppendTrack puts its track into the last session and returns -1 when there is none. Both change
 * the sessions and tracks lists, from which the space and closing figures are worked out at each
 * call.
 */
#include "trackmodel/CCDSessionTrackBase.h"

#include <new>

namespace orbx {

namespace {

constexpr std::int32_t kAudio = 3;
constexpr std::int32_t kTrackAtOnce = 1;
constexpr std::int64_t kFirstClosingReserve = 11700;
constexpr std::int64_t kClosingReserve = 7200;

bool isDataMode(std::int32_t mode) { return mode == 1 || mode == 2; }

} // namespace

CCDSessionTrackBase::CCDSessionTrackBase(std::int32_t type) : CSessionTrackModelBase(type, {0, 1, 2, 3, 4}, 152) {}

std::int32_t CCDSessionTrackBase::AppendSession()
{
    if (GetSessionCount() >= kMaxSessions || (!sessions.empty() && sessions.back().trackCount == 0))
        return -1;
    try {
        const std::int32_t s = AddSessionRecord();
        if (s == 0)
            return 0;
        // The gap is set when the next session opens: 6750 + 4500 = 11250 blocks after the first
        // session, 2250 + 4500 = 6750 after later ones.
        sessions[s - 1].leadOut = s - 1 == 0 ? kFirstLeadOut : kLeadOut;
        sessions[s].leadIn = kLeadIn;
        return s;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

std::int32_t CCDSessionTrackBase::AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                                              std::int64_t postgap)
{
    if (sessions.empty())
        return -1;
    // A forbidden gap is noticed only after the new record is in the lists, so the earlier state
    // is kept to undo it.
    const Snapshot before = snapshot();
    std::int32_t t;
    try {
        t = AppendTrackRecord();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    SessionEntry& session = sessions.back();
    TrackEntry& track = tracks[t];
    bool nonDefault;
    if (t == 0) {
        track.pregap = pregap == -1 ? kFirstPregap : pregap;
        nonDefault = pregap != -1 && pregap != kFirstPregap;
        track.number = 1;
        // The default pregap of 150 gives start 0; a requested 200 gives start 50.
        track.start = track.pregap - kFirstPregap;
        track.postgap = session.writeMode == kTrackAtOnce ? kRunOut : 0;
    } else {
        const TrackEntry& previous = tracks[t - 1];
        const std::int32_t last = GetSessionCount() - 1;
        track.number = previous.number + 1;
        if (session.writeMode == -1)
            session.writeMode = 0;
        track.postgap = session.writeMode == kTrackAtOnce ? kRunOut : 0;
        // A data track after audio in the same session gets 225 blocks; audio after data, or the
        // first track of a later session, gets 150.
        const std::int64_t defaultPregap =
            previous.session == last && previous.trackMode != trackMode && isDataMode(trackMode) ? kModeChangePregap
                                                                                                 : kPregap;
        track.pregap = pregap == -1 ? defaultPregap : pregap;
        nonDefault = pregap != -1 && pregap != defaultPregap;
        track.start = startAfter(previous, track.pregap);
    }
    // An explicit postgap replaces the run-out and does not count as a non-default gap, so it is
    // not refused for track at once.
    if (postgap != -1)
        track.postgap = postgap;
    if (nonDefault) {
        // A session written track at once takes only the gaps the medium sets.
        if (session.writeMode == kTrackAtOnce) {
            restore(before);
            return -1;
        }
        if (session.writeMode == -1)
            session.writeMode = 0;
    }
    // Length and postgap together reach at least 300 blocks: with a postgap of 2, a length of 100
    // becomes 298, while 299 stays.
    track.length = length + track.postgap < kMinimumTrack + 1 ? kMinimumTrack - track.postgap : length;
    track.trackMode = trackMode;
    track.control = trackMode == kAudio ? 0 : 4;
    return t;
}

bool CCDSessionTrackBase::CanRecord(ISessionTrackStructure* structure)
{
    const std::int32_t trackCount = structure->GetTrackCount();
    if (structure->GetSessionCount() > kMaxSessions || trackCount > kMaxTracks || structure->IsEmpty())
        return false;
    for (std::int32_t i = 0; i < trackCount; ++i) {
        if (!IsTrackModeSupported(structure->GetTrackType(i)))
            return false;
        if (i + 1 < trackCount && structure->GetTrackLength(i) + structure->GetTrackPostgap(i) < kMinimumTrack)
            return false;
        if (i == 0 || structure->GetTrackSession(i) == structure->GetTrackSession(i - 1))
            continue;
        // The pregap does not count toward the session gap: with a pregap of 150, the second
        // session must start at least 11400 blocks after the previous track's end.
        const std::int64_t gap = structure->GetTrackStart(i) - structure->GetTrackEnd(i - 1) - structure->GetTrackPregap(i);
        const std::int64_t needed = structure->GetTrackSession(i - 1) == 0 ? kFirstSessionGap : kSessionGap;
        if (gap < 0 || gap < needed)
            return false;
    }
    return true;
}

IEnum* CCDSessionTrackBase::EnumTrackModes()
{
    return enumInt32({kAudio, 1, 2});
}

std::int64_t CCDSessionTrackBase::GetSpaceForNextTrack(std::int64_t pregap)
{
    if (tracks.empty())
        return capacity;
    const TrackEntry& last = tracks.back();
    const std::int64_t left = capacity - last.start - last.length - (pregap == -1 ? kPregap : pregap);
    return left >= kMinimumTrack ? left : -1;
}

std::int64_t CCDSessionTrackBase::GetClosingReserve()
{
    if (sessions.empty())
        return 0;
    // Closing writes more after the first session, whose lead-out is the longer one.
    return sessions.size() == 1 ? kFirstClosingReserve : kClosingReserve;
}

std::vector<std::int64_t> CCDSessionTrackBase::capacityList(std::int64_t)
{
    // A second holds 75 blocks, so 74 minutes are 74 * 60 * 75 = 333000. The limit is not applied.
    return {81000, 94500, 283500, 333000, 360000};
}

} // namespace orbx
