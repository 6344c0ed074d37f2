#pragma once
#include "chf/IInterface.h"

#include <cstdint>

namespace chf {

// A byte stream with a 64-bit position: the raw bytes of a chunk file, or the payload of one
// chunk. No operation returns a status: every failure is thrown (CStreamError from raw
// streams, CChunkError from chunk streams) and leaves the position unspecified.
class IStream : public virtual IInterface {
public:
    virtual void addRef() = 0;                                      // slot 0
    // Destroys the object when the last reference goes.
    virtual void release() = 0;                                     // slot 1
    virtual std::int64_t tell() = 0;                                // slot 2
    virtual std::int64_t size() = 0;                                // slot 3
    virtual void seek(std::int64_t position) = 0;                   // slot 4
    // Writes all `length` bytes at the position, growing the stream when they pass its end,
    // and advances the position by `length`. Never writes less.
    virtual void write(const void* source, std::int32_t length) = 0;  // slot 5
    // Reads exactly `length` bytes at the position and advances it. Never returns less: a read
    // that would pass the end throws, and the target's contents are then unspecified.
    virtual void read(void* target, std::int32_t length) = 0;       // slot 6
    // Inserts `count` bytes at the position and moves everything behind it up; the contents
    // of the new bytes are unspecified. The position afterwards is unspecified: seek first.
    virtual void insertSpace(std::int64_t count) = 0;               // slot 7
    // Removes `count` bytes at the position and moves everything behind it down. The
    // position afterwards is unspecified: seek first.
    virtual void removeSpace(std::int64_t count) = 0;               // slot 8
};

} // namespace chf
