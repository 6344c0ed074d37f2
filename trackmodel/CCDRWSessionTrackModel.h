#pragma once
// The CD-RW medium (disc type 2) with the CD rules.
#include "trackmodel/CCDRSessionTrackBase.h"

#include <new>

namespace orbx {

class CCDRWSessionTrackModel final : public CCDRSessionTrackBase {
public:
    CCDRWSessionTrackModel() : CCDRSessionTrackBase(2) {}

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CCDRWSessionTrackModel(); }
};

} // namespace orbx
