#pragma once
// One job for a disc: its components (data tree, audio tracks, ...), its parameters, named
// byte blobs for the host and an optional sub-type. The kind faces (IDataProject and its
// siblings) repeat slots 0 to 11 and put their own operations in place of the destructor.
// No lock; listeners are held without a reference.
#include "orbx/IFactoryOutput.h"

#include <cstdint>

namespace orbx {

class IBLOBProperties;
class IEnum;
class IProjectListener;
class IProjectParams;
class IString;

class IProject : public IFactoryOutput {
public:
    virtual IString* GetType() = 0;                                          // slot 4, referenced
    // The components whose type name equals type with only a-z folded onto A-Z, in order;
    // every component for null. The enumerator keeps the project alive.
    virtual IEnum* EnumComponents(IString* type) = 0;                        // slot 5
    // Tells the listeners first, then stores; null clears.
    virtual void SetSubType(IString* subType) = 0;                           // slot 6
    virtual IString* GetSubType() = 0;                                       // slot 7, referenced or null
    // Appended without a reference (the same listener may stand twice), then OnAttached.
    virtual void AddListener(IProjectListener* listener) = 0;                // slot 8
    // Its first entry: OnDetached, then removed; nothing when absent.
    virtual void RemoveListener(IProjectListener* listener) = 0;             // slot 9
    virtual IProjectParams* GetParams() = 0;                                 // slot 10, referenced
    virtual IBLOBProperties* GetProperties() = 0;                            // slot 11, referenced
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 12

protected:
    ~IProject() = default;
};

} // namespace orbx
