#pragma once
// The DVD+R DL medium (disc type 9) with constant gaps.
#include "trackmodel/CConstantGapSessionTrackModelBase.h"

#include <new>
#include <vector>

namespace orbx {

class CDVDPlusRDLSessionTrackModel final : public CConstantGapSessionTrackModelBase {
public:
    CDVDPlusRDLSessionTrackModel() : CConstantGapSessionTrackModelBase(9, kDVDPlusRGaps) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDPlusRDLSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {4173824}; }
};

} // namespace orbx
