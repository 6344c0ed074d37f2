#pragma once
#include "tavu/IBase.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

// Told how far a copy or move has come; either answer false stops it. A stopped copy is not
// an error: the operation that was stopped says whether it completed.
class ICopyProgressListener : public virtual IBase {
public:
    // Bytes of one file copied so far and that file's size.
    virtual bool progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) = 0;  // slot 0
    // The same for a copy that names the file it is working on.
    virtual bool fileProgress(const String& fileName, std::uint64_t bytesDone,
                              std::uint64_t bytesTotal) = 0;                       // slot 1
};

} // namespace tavu
