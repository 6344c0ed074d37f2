#pragma once
// The CD-ROM medium (disc type 0) with the CD rules.
#include "trackmodel/CCDRSessionTrackBase.h"

#include <new>

namespace orbx {

class CCDROMSessionTrackModel final : public CCDRSessionTrackBase {
public:
    CCDROMSessionTrackModel() : CCDRSessionTrackBase(0)
    {
        // A pressed disc takes no session, also as a clone.
        closed = true;
    }

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CCDROMSessionTrackModel(); }
};

} // namespace orbx
