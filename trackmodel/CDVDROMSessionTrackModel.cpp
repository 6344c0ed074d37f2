/*
 * Lays out sessions of one track each, either by alternating AppendSession and AppendTrack or by
 * loading a disc. Appended tracks follow the previous one through the base's startAfter. Loading
 * takes the frame from the drive's replies first, then turns the gaps between sessions into
 * lead-ins before the base finishes the load.
 */
#include "trackmodel/CDVDROMSessionTrackModel.h"

#include <new>

namespace orbx {

namespace {

constexpr std::int64_t kAlignment = 16;

} // namespace

CDVDROMSessionTrackModel::CDVDROMSessionTrackModel() : CSessionTrackModelBase(3, {}, 0)
{
    // While this is set, GetRemainingCapacity does not subtract the closing reserve.
    closed = true;
}

std::int32_t CDVDROMSessionTrackModel::AppendSession()
{
    if (!sessions.empty() && sessions.back().trackCount == 0)
        return -1;
    try {
        return AddSessionRecord();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

std::int32_t CDVDROMSessionTrackModel::AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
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
    track.pregap = pregap == -1 ? 0 : pregap;
    if (t == 0) {
        track.number = 1;
        track.start = track.pregap;
    } else {
        track.number = tracks[t - 1].number + 1;
        // The session is already open at this point, so startAfter can add the gaps between the
        // two sessions.
        track.start = startAfter(tracks[t - 1], track.pregap);
    }
    track.length = length;
    track.control = 4;
    track.trackMode = trackMode;
    return t;
}

bool CDVDROMSessionTrackModel::CanRecord(ISessionTrackStructure* structure)
{
    if (structure->IsEmpty())
        return false;
    for (std::int32_t s = 0; s < structure->GetSessionCount(); ++s)
        if (structure->GetSessionTrackCount(s) > 1)
            return false;
    const std::int32_t count = structure->GetTrackCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (structure->GetTrackType(i) != 1 || structure->GetTrackStart(i) % kAlignment != 0)
            return false;
        // The last track is exempt, since no other track has to start behind it.
        if (i + 1 < count && structure->GetTrackLength(i) + structure->GetTrackPostgap(i) < kAlignment)
            return false;
    }
    return true;
}

// Pressed discs have no borders: the gap in front of a session is all lead-in.
void CDVDROMSessionTrackModel::LoadFromDiscInformation(ICDInfo* info)
{
    FrameRules rules;
    rules.pressed = true;
    loadFrame(info, rules);
    for (std::int32_t t = 1; t < GetTrackCount(); ++t) {
        TrackEntry& track = tracks[t];
        const std::int32_t p = tracks[t - 1].session;
        if (track.session == p || track.pregap <= 0)
            continue;
        // If the previous track ends at 1000 and this one starts at 1500 with pregap 500, the
        // lead-in becomes 500 and the pregap 0. The track's start stays, and its session now
        // begins at 1000.
        sessions[p].leadOut = 0;
        sessions[track.session].leadIn = track.pregap;
        track.pregap = 0;
    }
    finishLoad(info);
}

} // namespace orbx
