#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

class IMemoryBlock;
class ISignal;

// Looking ahead in an input stream without consuming. A class implements it together with
// IInStream; looking ahead is pending from the first peek or find until a read-side call
// of the stream, rewindPeek or consumePeek ends it.
class IPeekableInStream : public virtual IBase {
public:
    // Copies up to count bytes that lie ahead of the look-ahead cursor and moves the cursor
    // past them; fewer only at the end of the source. A second peek continues after the first.
    virtual std::int32_t peek(void* buffer, std::int32_t count) = 0;               // slot 0
    // Logical position of the look-ahead cursor (the read position when nothing is pending).
    virtual std::int64_t getPosition() = 0;                                       // slot 1
    // Offset from the look-ahead cursor of the first occurrence of pattern lying wholly in
    // the next window bytes, or -1 (also when stop is set). Ends the look-ahead, so the read
    // position is unchanged. An empty pattern throws CInvalidArgError.
    virtual std::int32_t find(IMemoryBlock* pattern, std::int32_t window,
                              ISignal* stop) = 0;                                 // slot 2
    // Ends the look-ahead: the next peek starts again at the read position.
    virtual void rewindPeek() = 0;                                                // slot 3
    // Ends the look-ahead and skips every byte looked at and not yet read.
    virtual void consumePeek() = 0;                                               // slot 4
};

} // namespace tavu
