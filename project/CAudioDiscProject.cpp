#include "project/CAudioDiscProject.h"

#include "project/CAudioComponent_Impl.h"

namespace orbx {

CAudioDiscProject::CAudioDiscProject(IManager* manager, IFactory* factory, IString* typeId)
    : TKindProject(manager, factory, typeId, 1)
{
    CAudioComponent_Impl* audio = CAudioComponent_Impl::create(manager, mainFace());
    appendComponent(audio, audio);
}

IAudioComponent* CAudioDiscProject::GetAudioComponent()
{
    return componentAs<IAudioComponent>(0, iid::AudioComponent);
}

} // namespace orbx
