#include "disc/TrackFactory.h"

namespace orbx {

// The track class comes with a later step; until then no track object is made, so sessions
// read from a disc hold no tracks and a session being prepared refuses to create one.
ITrackInternal* CreateTrackObject(IManager*, ICDR*, ISession*, ISessionTrackStructure*, std::int32_t, bool)
{
    return nullptr;
}

} // namespace orbx
