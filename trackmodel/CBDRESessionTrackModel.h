#pragma once
// The BD-RE medium (disc type 16): one session of one track, the whole capacity usable.
#include "trackmodel/CThirdGenOneTrackOneSessionModelBase.h"

#include <new>
#include <vector>

namespace orbx {

class CBDRESessionTrackModel final : public CThirdGenOneTrackOneSessionModelBase {
public:
    CBDRESessionTrackModel() : CThirdGenOneTrackOneSessionModelBase(16) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CBDRESessionTrackModel(); }
    // Four sizes always, the dual- and quad-layer ones as the limit reaches them.
    std::vector<std::int64_t> capacityList(std::int64_t limit) override
    {
        auto within = [limit](std::int64_t size) { return limit <= 0 || limit >= size; };
        std::vector<std::int64_t> list{3804288, 7608576, 11379296, 12219392};
        if (within(22758592))
            list.insert(list.end(), {22758592, 24438784});
        if (within(48878592))
            list.push_back(48878592);
        return list;
    }
};

} // namespace orbx
