#include "disc/TrackFactory.h"
#include "disc/CRawTrack_Impl.h"

namespace orbx {

ITrackInternal* CreateTrackObject(IManager* manager, ICDR* disc, ISession* session, ISessionTrackStructure* structure,
                                  std::int32_t index, bool forWriting)
{
    return CRawTrack_Impl::Create(manager, disc, session, structure, index, forWriting);
}

} // namespace orbx
