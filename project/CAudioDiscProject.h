#pragma once
// An audio-disc project: one audio component; its parameters
// are fixed.
#include "orbx/InterfaceNumbers.h"
#include "orbx/IAudioProject.h"
#include "project/TKindProject.h"

namespace orbx {

class CAudioDiscProject final : public TKindProject<IAudioProject, iid::AudioProject> {
public:
    // Throws std::bad_alloc when a part cannot be made.
    CAudioDiscProject(IManager* manager, IFactory* factory, IString* typeId);

    IAudioComponent* GetAudioComponent() override;                   // slot 12

private:
    ~CAudioDiscProject() override = default;
};

} // namespace orbx
