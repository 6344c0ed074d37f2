#pragma once
// The BD-R medium (disc type 14) with constant gaps.
#include "trackmodel/CConstantGapSessionTrackModelBase.h"

#include <new>
#include <vector>

namespace orbx {

class CBDRSessionTrackModel final : public CConstantGapSessionTrackModelBase {
public:
    CBDRSessionTrackModel() : CConstantGapSessionTrackModelBase(14, kBDRGaps) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CBDRSessionTrackModel(); }
    // Four sizes always; the larger ones in pairs, as the limit reaches each pair's first.
    std::vector<std::int64_t> capacityList(std::int64_t limit) override
    {
        auto within = [limit](std::int64_t size) { return limit <= 0 || limit >= size; };
        std::vector<std::int64_t> list{3804288, 7608576, 11379296, 12219392};
        if (within(22758592))
            list.insert(list.end(), {22758592, 24438784});
        if (within(48878592))
            list.push_back(48878592);
        if (within(62500864))
            list.push_back(62500864);
        return list;
    }
};

} // namespace orbx
