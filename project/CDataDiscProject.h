#pragma once
// A data-disc project: a data component (the file tree) and an El Torito component, in
// that order. Its parameters are not fixed.
#include "orbx/InterfaceNumbers.h"
#include "orbx/IDataProject.h"
#include "project/TKindProject.h"

namespace orbx {

class CDataDiscProject : public TKindProject<IDataProject, iid::DataProject> {
public:
    // Throws std::bad_alloc when a part cannot be made (the data component also sets the
    // last error).
    CDataDiscProject(IManager* manager, IFactory* factory, IString* typeId)
        : CDataDiscProject(manager, factory, typeId, 0, true) {}

    IDataComponent* GetDataComponent() override;                             // slot 12
    IElToritoComponent* GetElToritoComponent() override;                     // slot 13

protected:
    // paramsFlag not 0 fixes the image mode at 1; nameOrdered orders each folder's
    // children by name, else by insertion.
    CDataDiscProject(IManager* manager, IFactory* factory, IString* typeId, std::uint8_t paramsFlag,
                     bool nameOrdered);
    ~CDataDiscProject() override = default;
};

} // namespace orbx
