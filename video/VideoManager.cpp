#include "video/VideoManager.h"

#include "core/FamilyManagerSlot.h"

namespace orbx {

namespace {

constinit FamilyManagerSlot slot;

} // namespace

IManager* VideoManager()
{
    return slot.get();
}

void SetVideoManager(IManager* manager)
{
    slot.set(manager);
}

IStatusDevice* VideoManagerStatusDevice()
{
    return slot.statusDevice();
}

} // namespace orbx
