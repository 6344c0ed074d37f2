#pragma once
// Offered by every folder of a data tree: cursors that walk a folder of the tree as a
// file-system cursor walks a folder on a disc.
#include "orbx/IInterface.h"

namespace orbx {

class IFilesystemCursor;
class IString;

class IFilesystemCursorCreator : public IInterface {
public:
    // text is a folder path, '/', and a wildcard ('*' any run, '?' one character, '.' a dot
    // that may also be missing), or a wildcard alone. The path is resolved as the folder's
    // FindNode resolves it, so an empty path (no '/') names the root of the tree, whichever
    // folder is asked. A cursor before its first entry, one reference; null when the path
    // names nothing or no folder.
    virtual IFilesystemCursor* CreateCursor(IString* text) = 0;              // slot 3

protected:
    ~IFilesystemCursorCreator() = default;
};

} // namespace orbx
