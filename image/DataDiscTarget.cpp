#include "image/DataDiscTarget.h"

#include "core/DiscType.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ISessionTrackStructureHolder.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"

namespace orbx {

namespace {

// The blank model of the disc's type, given the disc's sessions and tracks, is asked for
// one more mode-1 track with the medium's own gaps. False when the disc tells no state or
// the model takes no further track.
bool nextTrackOfModel(ICDR* target, DataDiscTrackPlace& place)
{
    Ref<ISessionTrackStructureHolder> holder = queryAs<ISessionTrackStructureHolder>(target, iid::SessionTrackStructureHolder);
    Ref<ISessionTrackStructure> state =
        holder ? Ref<ISessionTrackStructure>::adopt(holder->GetSessionTrackStructure()) : Ref<ISessionTrackStructure>();
    if (!state)
        return false;
    Ref<ISessionTrackModel> model = Ref<ISessionTrackModel>::adopt(CreateBlankDiscSessionTrackModel(state->GetDiscType()));
    // A type without a model leaves the track at the disc's start.
    if (!model)
        return true;
    if (!model->LayOutStructure(state.get()) || model->AppendSession() < 0)
        return false;
    const std::int32_t t = model->AppendTrack(0, 1, -1, -1);
    if (t < 0)
        return false;
    place.mode = model->GetTrackType(t);
    place.gap = model->GetTrackPregap(t);
    place.start = model->GetTrackStart(t);
    return place.gap >= 0 && place.start >= place.gap;
}

} // namespace

bool FindDataDiscTrackPlace(ICDR* target, std::uint32_t& alignment, DataDiscTrackPlace& place)
{
    place = DataDiscTrackPlace{};
    if (!target->IsAttached())
        return false;
    if (const std::int32_t recommended = target->GetBlockingFactor(); recommended > 0)
        alignment = std::uint32_t(recommended);
    const bool writeOnce = GetDiscTypeOverwriteClass(target->GetDiscType(), false) == OverwriteClass::Sequential;
    if (target->GetSessionCount() < 1 || !writeOnce)
        return true;
    return nextTrackOfModel(target, place);
}

std::uint64_t DataDiscTargetCapacity(ICDR* target)
{
    Ref<ICDR> disc = queryAs<ICDR>(target, iid::CDR);
    const std::int64_t blocks = disc ? disc->GetWritableBlocks() : 0;
    return blocks > 0 ? std::uint64_t(blocks) : 0;
}

bool IsCDTarget(ICDR* target) { return ORBX_GetDiscTypeCategory(target->GetDiscType()) == 0; }

} // namespace orbx
