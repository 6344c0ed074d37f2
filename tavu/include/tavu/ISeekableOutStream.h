#pragma once
#include "tavu/IResetableOutStream.h"

namespace tavu {

// An output stream with a position that can be set.
class ISeekableOutStream : public virtual IResetableOutStream {
public:
    // Sets the position; below 0 or above the size throws CInvalidArgError and leaves it.
    // The size itself is allowed.
    virtual void seek(std::int64_t position) = 0;         // slot 0
    // Seeks to the size plus offset, with the checks of seek.
    virtual void seekFromEnd(std::int64_t offset) = 0;    // slot 1
    // Seeks to the position plus offset, with the checks of seek.
    virtual void seekRelative(std::int64_t offset) = 0;   // slot 2
};

} // namespace tavu
