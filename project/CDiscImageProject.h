#pragma once
// A project that writes an image file to a disc: one disc-image component; its parameters
// are fixed.
#include "orbx/InterfaceNumbers.h"
#include "orbx/IDiscImageProject.h"
#include "project/TKindProject.h"

namespace orbx {

class CDiscImageProject final : public TKindProject<IDiscImageProject, iid::DiscImageProject> {
public:
    // Throws std::bad_alloc when a part cannot be made.
    CDiscImageProject(IManager* manager, IFactory* factory, IString* typeId);

    IDiscImageComponent* GetDiscImageComponent() override;                   // slot 12

private:
    ~CDiscImageProject() override = default;
};

} // namespace orbx
