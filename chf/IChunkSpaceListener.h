#pragma once
#include "chf/IInterface.h"

#include <cstdint>

namespace chf {

class CChunkStream;

// Told that space was inserted into or removed from the file's underlying stream, so that
// an open chunk can keep its absolute offsets and its size right. `source` is the chunk
// stream that caused the change, or null when the event is only passed on.
class IChunkSpaceListener : public virtual IInterface {
public:
    virtual void spaceInserted(CChunkStream* source, std::int64_t position,
                               std::int64_t count) = 0;  // slot 0
    virtual void spaceRemoved(CChunkStream* source, std::int64_t position,
                              std::int64_t count) = 0;   // slot 1
};

} // namespace chf
