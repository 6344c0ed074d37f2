#pragma once
// A run of blocks of one track that is read and written in place: its bounds, what is
// recorded, the open state and the block transfers. Addresses and counts are in blocks of
// GetRABlockSize bytes.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ISRArea : public IInterface {
public:
    // True when the disc in the drive is not the one the area was made for.
    virtual bool IsDiscChanged() = 0;                                        // slot 3
    virtual bool IsWritable() = 0;                                           // slot 4
    virtual bool CanOpenForWriting() = 0;                                    // slot 5
    virtual std::uint64_t GetRAStart() = 0;                                  // slot 6
    virtual std::uint64_t GetRAEnd() = 0;                                    // slot 7
    virtual std::uint64_t GetRALength() = 0;                                 // slot 8
    virtual std::uint64_t GetRABlockSize() = 0;                              // slot 9
    virtual std::uint64_t GetBlockingFactor() = 0;                           // slot 10
    virtual std::uint64_t GetMaxTransferBlocks() = 0;                        // slot 11
    // Where the readable part ends; a write moves it on, a verify does not.
    virtual std::uint64_t GetRecordedEnd() = 0;                              // slot 12
    virtual std::uint64_t GetAreaEnd() = 0;                                  // slot 13
    virtual std::uint64_t GetUnrecordedLength() = 0;                         // slot 14
    virtual std::uint32_t GetOpenMode() = 0;                                 // slot 15
    virtual bool IsOpenForReading() = 0;                                     // slot 16

    // The transfers: count blocks from start, data valid until the call returns. Writes go
    // out in whole units of the blocking factor; the blocks of a unit that the caller does
    // not supply are read from the disc first, or sent as zeros past the readable end. On
    // failure the units sent before the failing one stay on the disc and the thread's last
    // error names the drive's sense.
    virtual bool Write(std::uint64_t start, const void* data, std::uint64_t count) = 0;   // slot 17
    // Straight into data, in the largest runs one command carries; no alignment.
    virtual bool Read(std::uint64_t start, void* data, std::uint64_t count) = 0;          // slot 18
    virtual bool Verify(std::uint64_t start, const void* data, std::uint64_t count) = 0;  // slot 19
    virtual bool WriteAndVerify(std::uint64_t start, const void* data, std::uint64_t count) = 0;  // slot 20
    virtual bool IsReadable() = 0;                                           // slot 21

protected:
    ~ISRArea() = default;
};

} // namespace orbx
