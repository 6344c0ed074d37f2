#pragma once
// The common base of the three CD media, with the CD rules unchanged.
#include "trackmodel/CCDSessionTrackBase.h"

namespace orbx {

class CCDRSessionTrackBase : public CCDSessionTrackBase {
protected:
    using CCDSessionTrackBase::CCDSessionTrackBase;
};

} // namespace orbx
