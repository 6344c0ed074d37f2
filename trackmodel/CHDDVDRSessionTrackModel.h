#pragma once
// HD DVD-R (disc type 18): the DVD-R family's pattern in 32-block units, with no pregap
// between tracks and its own border table.
#include "trackmodel/CDVDMinusTrackModelBase.h"

#include <new>

namespace orbx {

class CHDDVDRSessionTrackModel final : public CDVDMinusTrackModelBase {
public:
    CHDDVDRSessionTrackModel() : CDVDMinusTrackModelBase(18, 32, 0) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CHDDVDRSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {7324208, 14648416}; }
    // A lead-in that fills up to block 130560 and grows with the end; the lead-out shrinks
    // with it. The session's index does not matter.
    Border borderAfter(std::int32_t index, std::int64_t end) const override;
    // The lead-in takes its part of the pregap, the lead-out the rest; no pregap remains.
    void splitSessionGap(std::int32_t t) override;
};

} // namespace orbx
