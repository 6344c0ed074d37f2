#include "audio/AudioManager.h"

#include "core/FamilyManagerSlot.h"

namespace orbx {

namespace {

constinit FamilyManagerSlot slot;

} // namespace

IManager* AudioManager()
{
    return slot.get();
}

void SetAudioManager(IManager* manager)
{
    slot.set(manager);
}

IStatusDevice* AudioManagerStatusDevice()
{
    return slot.statusDevice();
}

} // namespace orbx
