#pragma once
// Opens cursors and objects of a file system named by URL.
#include "orbx/IInterface.h"
#include "orbx/Win32MacroGuard.h"

namespace orbx {

class IFilesystemCursor;
class IFilesystemObject;
class IString;

class IFilesystemEnumerator : public IInterface {
public:
    virtual IFilesystemCursor* OpenCursor(IString* url) = 0;                // slot 3
    virtual IFilesystemObject* GetObject(IString* url) = 0;                 // slot 4

protected:
    ~IFilesystemEnumerator() = default;
};

} // namespace orbx
