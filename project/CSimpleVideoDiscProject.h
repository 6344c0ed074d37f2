#pragma once
// A video-disc project: one simple-video component; its parameters are fixed.
#include "orbx/InterfaceNumbers.h"
#include "orbx/ISimpleVideoProject.h"
#include "project/TKindProject.h"

namespace orbx {

class CSimpleVideoDiscProject final : public TKindProject<ISimpleVideoProject, iid::SimpleVideoProject> {
public:
    // Throws std::bad_alloc when a part cannot be made.
    CSimpleVideoDiscProject(IManager* manager, IFactory* factory, IString* typeId);

    ISimpleVideoComponent* GetSimpleVideoComponent() override;       // slot 12

private:
    ~CSimpleVideoDiscProject() override = default;
};

} // namespace orbx
