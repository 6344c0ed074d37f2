#pragma once
// A sequential stream of bytes. Streams are used by one thread at a time and take no lock;
// they report failures as the calling thread's last error and never throw.
#include "orbx/IReadStreamBase.h"

namespace orbx {

class IReadStream : public IReadStreamBase {
public:
    // An interface of the object read from, with a reference; null for streams without
    // a source.
    virtual void* QuerySource(std::int32_t interfaceNumber) = 0;            // slot 8
    // True only when exactly length bytes were delivered. Most streams refuse without
    // reading when fewer than length bytes remain.
    virtual bool ReadExact(void* buffer, std::uint32_t length) = 0;         // slot 9
    // Advances without delivering; refused, position unchanged, when it would pass the size.
    virtual bool Skip(std::uint32_t length) = 0;                            // slot 10
    virtual std::uint64_t GetSize() = 0;                                    // slot 11
    // Back to byte 0; streams that close their source between uses close it here.
    virtual bool Rewind() = 0;                                              // slot 12
    // Whether the source can be read now; file streams open and close the file to tell.
    virtual bool IsReadable() = 0;                                          // slot 13

protected:
    ~IReadStream() = default;
};

} // namespace orbx
