#pragma once
#include "tavu/IFileObject.h"

namespace tavu {

// A folder listing that is itself the file object of the entry it stands on. The first next
// stands on the first entry without moving; after next has returned false the entry
// operations are not meaningful.
class IFileObjectCursor : public virtual IFileObject {
public:
    virtual bool next() = 0;                                 // slot 0
    // A new cursor over the current entry; an entry that is not a folder throws CError.
    virtual P<IFileObjectCursor> getFolderCursor() = 0;      // slot 1
};

} // namespace tavu
