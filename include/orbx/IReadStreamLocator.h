#pragma once
// Names a readable source as a chain of parts whose concatenation is a URI.
#include "orbx/IInterface.h"

namespace orbx {

class IString;

class IReadStreamLocator : public IInterface {
public:
    // With a reference; null at the root.
    virtual IReadStreamLocator* GetParent() = 0;                            // slot 3
    // This node's own part, new reference.
    virtual IString* GetName() = 0;                                         // slot 4
    // Every part from the root down to this node, joined with nothing added; new reference.
    virtual IString* GetFullName() = 0;                                     // slot 5

protected:
    ~IReadStreamLocator() = default;
};

} // namespace orbx
