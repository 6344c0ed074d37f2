#pragma once
// A data-disc project: its data tree and its El Torito boot settings. Slots 0 to 11 are those of IProject (QueryInterface(53) answers this face too); the
// kind's own operations follow in place of IProject's destructor.
#include "orbx/IFactoryOutput.h"

namespace orbx {

class IBLOBProperties;
class IEnum;
class IProjectListener;
class IProjectParams;
class IString;
class IDataComponent;
class IElToritoComponent;

class IDataProject : public IFactoryOutput {
public:
    virtual IString* GetType() = 0;                                          // slot 4
    virtual IEnum* EnumComponents(IString* type) = 0;                        // slot 5
    virtual void SetSubType(IString* subType) = 0;                           // slot 6
    virtual IString* GetSubType() = 0;                                       // slot 7
    virtual void AddListener(IProjectListener* listener) = 0;                // slot 8
    virtual void RemoveListener(IProjectListener* listener) = 0;             // slot 9
    virtual IProjectParams* GetParams() = 0;                                 // slot 10
    virtual IBLOBProperties* GetProperties() = 0;                            // slot 11
    // Referenced, or null when the component is missing.
    virtual IDataComponent* GetDataComponent() = 0;                          // slot 12
    virtual IElToritoComponent* GetElToritoComponent() = 0;                  // slot 13

protected:
    ~IDataProject() = default;
};

} // namespace orbx
