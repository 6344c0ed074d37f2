#pragma once
// The DVD+RW medium (disc type 8): one session of one track.
#include "trackmodel/CDVDOneTrackOneSessionModel.h"

#include <new>
#include <vector>

namespace orbx {

class CDVDPlusRWSessionTrackModel final : public CDVDOneTrackOneSessionModel {
public:
    CDVDPlusRWSessionTrackModel() : CDVDOneTrackOneSessionModel(8) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDPlusRWSessionTrackModel(); }
    // The limit is not applied.
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {714544, 2295104}; }
};

} // namespace orbx
