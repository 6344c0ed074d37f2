/*
 * Supplies the gaps between sessions, and splits a loaded pregap by the same table.
 */
#include "trackmodel/CHDDVDRSessionTrackModel.h"

namespace orbx {

CDVDMinusTrackModelBase::Border CHDDVDRSessionTrackModel::borderAfter(std::int32_t, std::int64_t end) const
{
    constexpr std::int64_t kFillEnd = 130560;
    // An end of 100000 gives a fill of 30560, so a lead-in of 39840 and a lead-out of 6624.
    std::int64_t leadIn = end <= kFillEnd ? kFillEnd - end : 0;
    if (end < 1707520)
        return {leadIn + 9280, 6624};
    if (end < 4070400)
        return {leadIn + 12160, 5024};
    return {leadIn + 15360, 3424};
}

void CHDDVDRSessionTrackModel::splitSessionGap(std::int32_t t)
{
    TrackEntry& track = tracks[t];
    if (track.pregap <= 0)
        return;
    const TrackEntry& previous = tracks[t - 1];
    const Border b = borderAfter(previous.session, previous.end());
    sessions[track.session].leadIn = b.leadIn;
    // Taking the remainder keeps the sum of both gaps equal to the reported pregap.
    sessions[previous.session].leadOut = track.pregap - b.leadIn;
    track.pregap = 0;
}

} // namespace orbx
