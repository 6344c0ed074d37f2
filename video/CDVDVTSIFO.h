#pragma once
// The header of a title set's IFO (VTS_nn_0.IFO): besides the common fields, where the
// title VOBs begin within the set.
#include "video/CDVDIFO.h"

namespace orbx {

class CDVDVideoFolderLayout::CDVDVTSIFO final : public CDVDIFO {
public:
    using CDVDIFO::CDVDIFO;

    // Leaves the stream rewound.
    bool Parse(IReadStream* stream) override;

    // Relative to the title set's first sector; 0 when the header gives none.
    std::int32_t GetTitleVOBStart() const { return titleVOBStart_; }

private:
    static constexpr std::size_t kTitleVOBStart = 0xC4;

    std::int32_t titleVOBStart_ = 0;
};

} // namespace orbx
