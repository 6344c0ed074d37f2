#pragma once
// Offered by every node of a data tree: a snapshot of the node as a file-system object, so
// that code that reads file systems can show a node beside the objects it reads elsewhere.
#include "orbx/IInterface.h"

namespace orbx {

class IFilesystemObject;

class IFilesystemObjectCreator : public IInterface {
public:
    // A new object with the node's present values, one reference; it does not follow later
    // changes of the node. Null when memory runs out.
    virtual IFilesystemObject* CreateObject() = 0;                           // slot 3

protected:
    ~IFilesystemObjectCreator() = default;
};

} // namespace orbx
