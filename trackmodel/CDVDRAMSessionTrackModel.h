#pragma once
// The DVD-RAM medium (disc type 4): one session of one track.
#include "trackmodel/CDVDOneTrackOneSessionModel.h"

#include <new>
#include <vector>

namespace orbx {

class CDVDRAMSessionTrackModel final : public CDVDOneTrackOneSessionModel {
public:
    CDVDRAMSessionTrackModel() : CDVDOneTrackOneSessionModel(4) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDRAMSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {714480, 2236704}; }
};

} // namespace orbx
