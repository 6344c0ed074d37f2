#pragma once
// Steps through the entries matched by a URI; the object operations describe the current
// entry.
#include "orbx/IFilesystemObject.h"

namespace orbx {

class IFilesystemCursor : public IFilesystemObject {
public:
    // Back to before the first entry.
    virtual bool Reset() = 0;                                               // slot 10
    // A cursor over the current folder's entries with the same pattern; null for a file.
    virtual IFilesystemCursor* OpenChildren() = 0;                          // slot 11
    // False at the end, where the cursor is then positioned.
    virtual bool Next() = 0;                                                // slot 12
    virtual void Close() = 0;                                               // slot 13

protected:
    ~IFilesystemCursor() = default;
};

} // namespace orbx
