#pragma once
// The CD-R medium (disc type 1) with the CD rules.
#include "trackmodel/CCDRSessionTrackBase.h"

#include <new>

namespace orbx {

class CCDRSessionTrackModel final : public CCDRSessionTrackBase {
public:
    CCDRSessionTrackModel() : CCDRSessionTrackBase(1) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CCDRSessionTrackModel(); }
};

} // namespace orbx
