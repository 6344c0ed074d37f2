#pragma once
// The DVD-RW in restricted overwrite medium (disc type 10): one session of one track.
#include "trackmodel/CDVDOneTrackOneSessionModel.h"

#include <new>
#include <vector>

namespace orbx {

class CDVDMinusRWROSessionTrackModel final : public CDVDOneTrackOneSessionModel {
public:
    CDVDMinusRWROSessionTrackModel() : CDVDOneTrackOneSessionModel(10) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDMinusRWROSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {2298496}; }
};

} // namespace orbx
