#pragma once
// A sequential stream of bytes into a file.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IWriteStream : public IInterface {
public:
    // Writes the system's buffers of the file to the device; true when nothing is open.
    virtual bool Flush() = 0;                                               // slot 3
    // Closes the file; false when a write had failed or the close fails, so a caller that
    // closes before it trusts the file learns of every failure. The failed state lasts
    // until the next use reopens the file.
    virtual bool Close() = 0;                                               // slot 4
    // Makes the file exactly bytes long; the position is kept, cut to the new size.
    virtual bool SetSize(std::uint64_t bytes) = 0;                          // slot 5
    // Moves the position forward without writing; the file grows at the next write.
    virtual bool Skip(std::uint32_t bytes) = 0;                             // slot 6
    // Write that delivered all of length.
    virtual bool WriteExact(const void* data, std::uint32_t length) = 0;    // slot 7
    // The bytes written; 0 on failure and while the stream has failed.
    virtual std::uint32_t Write(const void* data, std::uint32_t length) = 0;  // slot 8
    // 0 while the file is not open.
    virtual std::uint64_t GetPosition() = 0;                                // slot 9
    // The file's present size; 0 after a failed query.
    virtual std::uint64_t GetSize() = 0;                                    // slot 10
    virtual bool HasFailed() = 0;                                           // slot 11
    virtual bool IsGood() = 0;                                              // slot 12
    // Moves the position to byte 0; the file keeps its size.
    virtual bool Rewind() = 0;                                              // slot 13

protected:
    ~IWriteStream() = default;
};

} // namespace orbx
