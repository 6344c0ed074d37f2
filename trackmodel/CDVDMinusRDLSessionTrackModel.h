#pragma once
// The DVD-R DL written in one pass medium (disc type 11): one session of one track.
#include "trackmodel/CDVDOneTrackOneSessionModel.h"

#include <new>
#include <vector>

namespace orbx {

class CDVDMinusRDLSessionTrackModel final : public CDVDOneTrackOneSessionModel {
public:
    CDVDMinusRDLSessionTrackModel() : CDVDOneTrackOneSessionModel(11) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDMinusRDLSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {4171712}; }
};

} // namespace orbx
