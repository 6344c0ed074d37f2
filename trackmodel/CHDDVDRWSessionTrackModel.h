#pragma once
// The HD DVD-RW medium (disc type 19): one session of one track, the whole capacity usable.
#include "trackmodel/CThirdGenOneTrackOneSessionModelBase.h"

#include <new>
#include <vector>

namespace orbx {

class CHDDVDRWSessionTrackModel final : public CThirdGenOneTrackOneSessionModelBase {
public:
    CHDDVDRWSessionTrackModel() : CThirdGenOneTrackOneSessionModelBase(19) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CHDDVDRWSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {9620192}; }
};

} // namespace orbx
