#pragma once
#include "tavu/IBase.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

// Told how a copy goes; each answer is true to go on, false to cancel.
class ICopyProgressListener : public virtual IBase {
public:
    // The bytes copied so far and the size of the file.
    virtual bool progress(std::uint64_t bytesDone, std::uint64_t bytesTotal) = 0;                          // slot 0
    // The same for a copy made through streams, with the name of the file.
    virtual bool fileProgress(const String& fileName, std::uint64_t bytesDone, std::uint64_t bytesTotal) = 0;  // slot 1
};

} // namespace tavu
