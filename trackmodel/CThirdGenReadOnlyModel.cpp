#include "trackmodel/CThirdGenReadOnlyModel.h"

#include "orbx/ICDInfo.h"
#include "trackmodel/DiscInformationReplies.h"

#include <new>

namespace orbx {

CThirdGenReadOnlyModel::CThirdGenReadOnlyModel(std::int32_t type, bool isRewritable)
    : CSessionTrackModelBase(type, {4}, 0)
{
    rewritable = isRewritable;
}

std::int32_t CThirdGenReadOnlyModel::AppendSession()
{
    if (!sessions.empty())
        return -1;
    try {
        return AddSessionRecord();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

std::int32_t CThirdGenReadOnlyModel::AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                                                 std::int64_t)
{
    if (sessions.empty() || !tracks.empty())
        return -1;
    std::int32_t t;
    try {
        t = AppendTrackRecord();
    } catch (const std::bad_alloc&) {
        return -1;
    }
    TrackEntry& track = tracks[t];
    track.number = 1;
    track.pregap = pregap == -1 ? 0 : pregap;
    track.start = track.pregap;
    track.length = length;
    track.control = 4;
    track.trackMode = trackMode;
    return t;
}

bool CThirdGenReadOnlyModel::CanRecord(ISessionTrackStructure* structure)
{
    if (structure->IsEmpty() || structure->GetSessionCount() > 1 || structure->GetTrackCount() != 1)
        return false;
    return IsTrackModeSupported(structure->GetTrackType(0)) && structure->GetTrackStart(0) == 0;
}

void CThirdGenReadOnlyModel::LoadFromDiscInformation(ICDInfo* info)
{
    loadSingleTrack(info, true);
}

void CThirdGenReadOnlyModel::loadSingleTrack(ICDInfo* info, bool always)
{
    closed = DiscInformationReply::parse(info->GetDiscInformation()).closed();
    if (always || closed) {
        AddSessionRecord();
        TrackEntry& track = tracks[AppendTrackRecord()];
        track.number = 1;
        track.trackMode = 1;
        track.control = 4;
        track.length = std::int64_t(info->GetLastAddress()) + 1;
    }
    applyCapacityRule(info);
}

} // namespace orbx
