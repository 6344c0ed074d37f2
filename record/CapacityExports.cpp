// The standard capacities of a disc type, from its blank-disc model.
#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IConstInt64.h"
#include "orbx/ISessionTrackModel.h"
#include "trackmodel/SessionTrackModelFactories.h"

#include <algorithm>

using namespace orbx;

extern "C" {

// Null for a type without a blank-disc model, or without memory.
IEnum* ORBX_EnumDiscCapacities(std::int32_t discType)
{
    Ref<ISessionTrackModel> model = Ref<ISessionTrackModel>::adopt(CreateBlankDiscSessionTrackModel(discType));
    return model ? model->EnumCapacities(-1) : nullptr;
}

// The largest capacity that the blank-disc model lists for the hint (only some media hold
// their list to it); 0 when the type has no model or the list is empty.
std::int64_t ORBX_GetMaximumDiscCapacity(std::int32_t discType, std::int64_t sizeHint)
{
    Ref<ISessionTrackModel> model = Ref<ISessionTrackModel>::adopt(CreateBlankDiscSessionTrackModel(discType));
    if (!model)
        return 0;
    Ref<IEnum> list = Ref<IEnum>::adopt(model->EnumCapacities(sizeHint));
    if (!list)
        return 0;
    std::int64_t largest = 0;
    while (list->HasMore()) {
        Ref<IConstInt64> box = Ref<IConstInt64>::adopt(static_cast<IConstInt64*>(list->Next(iid::ConstInt64)));
        if (box)
            largest = std::max(largest, box->GetValue());
    }
    return largest;
}

} // extern "C"
