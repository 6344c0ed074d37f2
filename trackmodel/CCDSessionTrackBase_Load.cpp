// Reading a CD's sessions and tracks from its disc information: the replies give each
// track's raw start and size; the model wants pregaps, run-outs, lead-ins and lead-outs, and
// sessions where the gaps say that sessions are (drives report session numbers that do not
// always match the gaps).
#include "orbx/ICDInfo.h"
#include "trackmodel/CCDSessionTrackBase.h"
#include "trackmodel/DiscInformationReplies.h"

#include <algorithm>

namespace orbx {

namespace {

constexpr std::int32_t kAudio = 3;
// The gap in front of a session's first pregap after the first session, and after later
// ones; a gap of that size inside what the drive calls one session still parts two.
constexpr std::int64_t kFirstBoundary = 11250;
constexpr std::int64_t kLaterBoundary = 6750;
// Pregaps that hide the run-out of the track before them.
bool hidesRunOut(std::int64_t pregap) { return pregap == 2 || pregap == 152 || pregap == 227; }

} // namespace

void CCDSessionTrackBase::LoadCDModel(ICDInfo* info)
{
    const DiscInformationReply disc = DiscInformationReply::parse(info->GetDiscInformation());
    std::int32_t sessionCount = disc.sessionCount;
    closed = disc.closed();
    if (discType == 0) {
        // A pressed disc is complete whatever it reports, and holds a session.
        if (sessionCount == 0)
            sessionCount = 1;
        closed = true;
    }
    for (std::int32_t s = 0; s < sessionCount; ++s)
        AddSessionRecord();
    // The last reply of an open disc describes the track still to be written.
    const std::int64_t replies = std::int64_t(info->GetTrackCount()) - (closed ? 0 : 1);

    const FirstTrackFacts first = loadTracks(info, replies, disc.lastTrackNumber);
    if (first.sessionZeroAudioOnly && first.startsAbovePregap && !tracks.empty())
        insertHiddenFirstTrack();
    if (replies == 0 && sessionCount > 0 && (disc.status != 0 || discType == 0)) {
        // Nothing describes the tracks: a placeholder stands for what is there.
        TrackEntry& t = tracks[InsertTrackRecord(0)];
        t.number = 1;
        t.control = 5;
        t.start = 0;
        t.pregap = kFirstPregap;
        t.length = 600;
    }
    RemoveEmptySessions();
    findSessionBoundaries();
    recoverPregaps();
    if (!sessions.empty()) {
        sessions.front().leadIn = 0;
        sessions.back().leadOut = 0;
    }
    findRunOut(info);
    applyCapacityRule(info);
}

CCDSessionTrackBase::FirstTrackFacts CCDSessionTrackBase::loadTracks(ICDInfo* info, std::int64_t replyCount,
                                                                     std::int32_t lastTrackNumber)
{
    FirstTrackFacts facts;
    const std::uint8_t* replies = info->GetTrackInformation();
    const std::uint32_t count = info->GetTrackCount();
    bool havePrevious = false;
    std::int32_t previousSession = 0;
    for (std::int64_t i = 0; i < replyCount && i < std::int64_t(count); ++i) {
        const TrackInformationReply r = TrackInformationReply::parse(replies, count, std::uint32_t(i));
        if (r.number == 0 || r.number == TrackInformationReply::kLeadOutNumber || r.number > lastTrackNumber)
            continue;
        // Session numbers that jump stay with the previous session; those past the last
        // reported session go into the last one.
        std::int32_t s = r.session - 1;
        if (!havePrevious)
            s = 0;
        else if (s != previousSession && s != previousSession + 1)
            s = previousSession;
        if (s >= GetSessionCount())
            s = GetSessionCount() - 1;
        if (s == -1)
            s = AddSessionRecord();

        const std::int32_t t = InsertTrackRecord(s);
        TrackEntry& track = tracks[t];
        track.number = r.number;
        track.control = r.control;
        track.trackMode = !r.isData() ? kAudio : (r.dataMode == 1 || r.dataMode == 2 ? r.dataMode : 0);
        track.start = r.start;
        track.length = r.size;
        if (s == 0 && track.trackMode != kAudio)
            facts.sessionZeroAudioOnly = false;
        if (t == 0) {
            // The first pregap reaches back to the disc's first block.
            facts.startsAbovePregap = track.start > kFirstPregap;
            track.pregap = track.start + kFirstPregap;
            track.start = 0;
        } else {
            const std::int64_t previousEnd = tracks[t - 1].end();
            track.pregap = track.start - previousEnd;
            if (track.pregap < 0) {
                // Overlapping tracks: this one starts where the one before it ends.
                track.length = std::max<std::int64_t>(0, track.length + track.pregap);
                track.start = previousEnd;
                track.pregap = 0;
            }
        }
        if (track.length == 0) {
            RemoveTrackRecord(t);
            continue;
        }
        havePrevious = true;
        previousSession = s;
    }
    return facts;
}

// An audio disc whose first track starts after its pregap holds a track before track 1
// there; it becomes a track numbered 0, and the tracks after it count on from it.
void CCDSessionTrackBase::insertHiddenFirstTrack()
{
    hiddenFirstTrack = 1;
    TrackEntry hidden = tracks[0];
    hidden.start = 0;
    hidden.pregap = kFirstPregap;
    hidden.length = tracks[0].pregap - kFirstPregap;
    // Numbered like any record inserted first (1, then on from it), then shown as 0.
    hidden.number = 1;
    tracks.insert(tracks.begin(), hidden);
    ++sessions[0].trackCount;
    for (std::size_t k = 1; k < sessions.size(); ++k)
        ++sessions[k].firstTrack;
    for (std::size_t i = 1; i < tracks.size(); ++i)
        tracks[i].number = tracks[i - 1].number + 1;
    tracks[0].number = 0;
    tracks[1].start = hidden.length;
    tracks[1].pregap = 0;
    if (tracks.size() > 2)
        tracks[2].pregap = tracks[2].start - tracks[1].end();
}

void CCDSessionTrackBase::findSessionBoundaries()
{
    const std::int32_t count = GetTrackCount();
    std::int64_t threshold = kFirstBoundary;
    bool boundarySeen = false;
    for (std::int32_t i = 1; i < count; ++i) {
        TrackEntry& previous = tracks[i - 1];
        TrackEntry& current = tracks[i];
        if (current.session != previous.session) {
            boundarySeen = true;
            const std::int32_t k = current.session;
            if (current.pregap < threshold && k > 0) {
                // Too close to be a session of its own: the track ends the session before.
                ++sessions[k - 1].trackCount;
                ++sessions[k].firstTrack;
                --sessions[k].trackCount;
                current.session = k - 1;
                if (sessions[k].trackCount == 0) {
                    sessions.erase(sessions.begin() + k);
                    for (TrackEntry& t : tracks)
                        if (t.session > k)
                            --t.session;
                }
            }
        }
        if (current.pregap >= threshold) {
            boundarySeen = true;
            if (current.session == previous.session) {
                // A gap of a session boundary inside one reported session: the track opens
                // the next session, and the reported session's tracks after it go with it,
                // so that every session stays one run of tracks.
                const std::int32_t from = current.session;
                std::int32_t moved = 0;
                for (std::int32_t j = i; j < count && tracks[j].session == from; ++j, ++moved)
                    tracks[j].session = from + 1;
                sessions[from].trackCount -= moved;
                if (from + 1 == GetSessionCount())
                    AddSessionRecord();
                sessions[from + 1].firstTrack = i;
                sessions[from + 1].trackCount += moved;
            }
            sessions[previous.session].leadOut = threshold - kLeadIn;
            sessions[current.session].leadIn = kLeadIn;
            current.pregap -= threshold;
        }
        if (hidesRunOut(current.pregap) && previous.postgap == 0) {
            previous.postgap = kRunOut;
            current.pregap -= kRunOut;
        }
        if (boundarySeen)
            threshold = kLaterBoundary;
    }
}

// Drives that fold a pregap into the track before it report the next track without one;
// a data track of the same mode gets its 150 blocks back, one after a change of mode 225.
void CCDSessionTrackBase::recoverPregaps()
{
    const std::int32_t count = GetTrackCount();
    for (std::int32_t i = 1; i < count; ++i) {
        TrackEntry& previous = tracks[i - 1];
        TrackEntry& current = tracks[i];
        if (current.session != previous.session || current.pregap != 0)
            continue;
        if (previous.trackMode == current.trackMode && current.trackMode != kAudio && previous.length >= 750) {
            previous.length -= kPregap;
            current.pregap = kPregap;
        } else if (previous.trackMode != current.trackMode && (current.trackMode == 1 || current.trackMode == 2) &&
                   previous.length >= 825) {
            previous.length -= kModeChangePregap;
            current.pregap = kModeChangePregap;
        }
    }
}

// On an open disc, a next writable address 2 blocks beyond the gaps that the next track
// would need says that the last track was written with its run-out.
void CCDSessionTrackBase::findRunOut(ICDInfo* info)
{
    const std::uint32_t count = info->GetTrackCount();
    if (closed || tracks.empty() || count == 0)
        return;
    const TrackInformationReply open = TrackInformationReply::parse(info->GetTrackInformation(), count, count - 1);
    if (open.nextWritableAddress == TrackInformationReply::kNoNextWritableAddress)
        return;
    TrackEntry& last = tracks.back();
    std::int64_t d = std::int64_t(open.nextWritableAddress) - last.start - last.length;
    if (d > kFirstBoundary)
        d -= kFirstBoundary;
    if (d > kLaterBoundary)
        d -= kLaterBoundary;
    if (d > kPregap)
        d -= kPregap;
    if (d == kRunOut)
        last.postgap = kRunOut;
}

} // namespace orbx
