#pragma once
// One part of a project's content (the data tree, the El Torito boot settings, audio tracks,
// a disc-image file, a video sequence), found among the project's components by its type name.
#include "orbx/IInterface.h"

namespace orbx {

class IBLOBProperties;
class IString;

class IComponent : public IInterface {
public:
    // "Data", "ElTorito", "Audio", "DiscImage" or "SimpleVideo"; referenced.
    virtual IString* GetType() = 0;                                          // slot 3
    // The owning project's kind interface, referenced; null once the project is gone.
    virtual IInterface* GetProject() = 0;                                    // slot 4
    // Named byte blobs of the component, referenced.
    virtual IBLOBProperties* GetProperties() = 0;                            // slot 5

protected:
    ~IComponent() = default;
};

} // namespace orbx
