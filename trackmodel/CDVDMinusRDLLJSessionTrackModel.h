#pragma once
// The DVD-R DL (layer jump) medium (disc type 12) with the DVD-R family's rules.
#include "trackmodel/CDVDMinusTrackModelBase.h"

#include <new>

namespace orbx {

class CDVDMinusRDLLJSessionTrackModel final : public CDVDMinusTrackModelBase {
public:
    CDVDMinusRDLLJSessionTrackModel() : CDVDMinusTrackModelBase(12) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDMinusRDLLJSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {4171712}; }
};

} // namespace orbx
