/*
 * Builds or loads a layout of one session holding one track. It is filled either by AppendSession
 * followed by AppendTrack, or by LoadFromDiscInformation from the drive's replies, and both routes
 * write the session and track lists inherited from the base. CanRecord turns down structures with
 * more tracks, so it has to be asked before appending.
 */
#include "trackmodel/CDVDOneTrackOneSessionModel.h"

#include "orbx/ICDInfo.h"
#include "trackmodel/DiscInformationReplies.h"

#include <new>

namespace orbx {

namespace {

constexpr std::int64_t kAlignment = 16;

} // namespace

CDVDOneTrackOneSessionModel::CDVDOneTrackOneSessionModel(std::int32_t type) : CSessionTrackModelBase(type, {4}, 0)
{
    // Makes GetUsableCapacity return the whole capacity instead of what the present track leaves
    // over.
    rewritable = true;
}

std::int32_t CDVDOneTrackOneSessionModel::AppendSession()
{
    if (!sessions.empty())
        return -1;
    try {
        return AddSessionRecord();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

std::int32_t CDVDOneTrackOneSessionModel::AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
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
    track.number = 1;
    track.session = 0;
    track.pregap = pregap == -1 ? 0 : pregap;
    track.start = track.pregap;
    // A length of 100 leaves a rest of 4 and becomes 112; 96 is already a multiple and stays.
    const std::int64_t rest = length % kAlignment;
    track.length = rest > 0 ? length + (kAlignment - rest) : length;
    track.control = 4;
    track.trackMode = trackMode;
    return t;
}

bool CDVDOneTrackOneSessionModel::CanRecord(ISessionTrackStructure* structure)
{
    if (structure->IsEmpty() || structure->GetSessionCount() > 1 || structure->GetTrackCount() != 1)
        return false;
    return structure->GetSessionTrackCount(0) <= 1 && structure->GetTrackType(0) == 1 && structure->GetTrackStart(0) == 0;
}

std::int64_t CDVDOneTrackOneSessionModel::GetSpaceForNextTrack(std::int64_t)
{
    return tracks.size() == 1 ? 0 : capacity;
}

void CDVDOneTrackOneSessionModel::LoadFromDiscInformation(ICDInfo* info)
{
    const DiscInformationReply disc = DiscInformationReply::parse(info->GetDiscInformation());
    closed = disc.closed();
    // The last reply of an open disc describes the track still to be written; of what is
    // left, one session and one track count.
    const std::int32_t drop = closed ? 0 : 1;
    // An open disc reporting one session gives 1 - 1 = 0 here, a closed one gives 1; larger counts
    // are cut to 1.
    const std::int32_t sessionCount = disc.sessionCount - drop > 0 ? 1 : 0;
    const std::int64_t replies = std::int64_t(info->GetTrackCount()) - drop;
    if (sessionCount == 1)
        AddSessionRecord();
    if (replies > 0) {
        const TrackInformationReply r = TrackInformationReply::parse(info->GetTrackInformation(), info->GetTrackCount(), 0);
        if (r.number != 0 && r.number != TrackInformationReply::kLeadOutNumber && r.number <= disc.lastTrackNumber) {
            // A valid track reply can come with a session count of 0, and InsertTrackRecord needs
            // session 0 to exist.
            if (sessions.empty())
                AddSessionRecord();
            TrackEntry& track = tracks[InsertTrackRecord(0)];
            track.number = r.number;
            track.control = 4;
            track.trackMode = 1;
            track.start = r.start;
            track.length = r.size;
            // Start minus pregap is then 0, so the blocks in front of the track count as part of
            // its session.
            track.pregap = r.start;
        }
    }
    finishLoad(info);
}

} // namespace orbx
