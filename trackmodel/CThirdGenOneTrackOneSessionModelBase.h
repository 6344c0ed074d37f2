#pragma once
// The overwritable third-generation media, BD-RE and HD DVD-RW: the read-only pattern with
// the whole capacity usable, and a track only on a closed disc.
#include "trackmodel/CThirdGenReadOnlyModel.h"

#include <cstdint>

namespace orbx {

class ICDInfo;

class CThirdGenOneTrackOneSessionModelBase : public CThirdGenReadOnlyModel {
public:
    // 0 with the one track, else the capacity.
    std::int64_t GetSpaceForNextTrack(std::int64_t) override { return tracks.size() == 1 ? 0 : capacity; }  // slot 50

    // Fills the empty model from the disc's replies, once, right after construction: the
    // one track of the whole disc when the disc is closed, else nothing.
    virtual void LoadFromDisc(ICDInfo* info) { loadSingleTrack(info, false); }

protected:
    explicit CThirdGenOneTrackOneSessionModelBase(std::int32_t type) : CThirdGenReadOnlyModel(type, true) {}
};

} // namespace orbx
