#pragma once
// The DVD-R medium (disc type 5) with the DVD-R family's rules.
#include "trackmodel/CDVDMinusTrackModelBase.h"

#include <new>

namespace orbx {

class CDVDMinusRSessionTrackModel final : public CDVDMinusTrackModelBase {
public:
    CDVDMinusRSessionTrackModel() : CDVDMinusTrackModelBase(5) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDMinusRSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {712891, 2298496}; }
};

} // namespace orbx
