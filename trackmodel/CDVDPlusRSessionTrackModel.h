#pragma once
// The DVD+R medium (disc type 6) with constant gaps.
#include "trackmodel/CConstantGapSessionTrackModelBase.h"

#include <new>
#include <vector>

namespace orbx {

class CDVDPlusRSessionTrackModel final : public CConstantGapSessionTrackModelBase {
public:
    CDVDPlusRSessionTrackModel() : CConstantGapSessionTrackModelBase(6, kDVDPlusRGaps) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDPlusRSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {714544, 2295104}; }
};

} // namespace orbx
