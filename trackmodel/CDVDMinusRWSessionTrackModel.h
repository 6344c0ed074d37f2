#pragma once
// The DVD-RW medium (disc type 7) with the DVD-R family's rules.
#include "trackmodel/CDVDMinusTrackModelBase.h"

#include <new>

namespace orbx {

class CDVDMinusRWSessionTrackModel final : public CDVDMinusTrackModelBase {
public:
    CDVDMinusRWSessionTrackModel() : CDVDMinusTrackModelBase(7) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDMinusRWSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {712891, 2298496}; }
};

} // namespace orbx
