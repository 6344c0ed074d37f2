// The loading frame that the DVD, BD and HD DVD media with several tracks share: the
// TRACK INFORMATION replies give raw starts and sizes, the model wants pregaps and sessions.
#include "orbx/ICDInfo.h"
#include "trackmodel/CSessionTrackModelBase.h"
#include "trackmodel/DiscInformationReplies.h"

#include <algorithm>

namespace orbx {

void CSessionTrackModelBase::loadFrame(ICDInfo* info, FrameRules rules)
{
    const DiscInformationReply disc = DiscInformationReply::parse(info->GetDiscInformation());
    closed = rules.pressed || disc.closed();
    const std::int32_t sessionCount = rules.pressed ? std::max(disc.sessionCount, 1) : disc.sessionCount;
    for (std::int32_t s = 0; s < sessionCount; ++s)
        AddSessionRecord();
    const std::uint8_t* replies = info->GetTrackInformation();
    const std::uint32_t count = info->GetTrackCount();
    // The last reply of an open disc describes the track still to be written.
    const std::int64_t used = std::int64_t(count) - (closed ? 0 : 1);

    bool havePrevious = false;
    std::int32_t previousSession = 0;
    for (std::int64_t i = 0; i < used; ++i) {
        const TrackInformationReply r = TrackInformationReply::parse(replies, count, std::uint32_t(i));
        if (r.number == 0 || r.number == TrackInformationReply::kLeadOutNumber)
            continue;
        if (!rules.pressed && r.number > disc.lastTrackNumber)
            continue;
        if (rules.constantGaps && r.blank)
            continue;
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
        track.trackMode = 1;
        track.control = rules.constantGaps ? 4 : r.control;
        track.start = r.start;
        track.length = r.size;
        if (t == 0) {
            // The first track's pregap reaches back to the disc's first block.
            track.pregap = track.start;
        } else {
            const std::int64_t previousEnd = tracks[t - 1].end();
            track.pregap = track.start - previousEnd;
            if (track.pregap < 0) {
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
    if (rules.pressed && count == 0) {
        // Nothing describes the tracks: a placeholder stands for what is there.
        TrackEntry& t = tracks[InsertTrackRecord(0)];
        t.number = 1;
        t.trackMode = 1;
        t.control = 5;
        t.length = 1024;
    }
    RemoveEmptySessions();
}

void CSessionTrackModelBase::finishLoad(ICDInfo* info)
{
    if (!sessions.empty()) {
        sessions.front().leadIn = 0;
        sessions.back().leadOut = 0;
    }
    applyCapacityRule(info);
}

} // namespace orbx
