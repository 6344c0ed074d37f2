#pragma once
// A sequential stream of GetBlockCount blocks of GetBlockSize bytes; only the last block
// may be shorter. Positions count blocks, a partly delivered last block as a whole one.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

// GetReadGranularity of a stream that asks nothing of its readers.
inline constexpr std::uint64_t kNoReadGranularity = ~std::uint64_t(0);

// Answered (with the stream itself) by the library's block streams whose Read takes a buffer
// at any address; readers give any other stream memory aligned to its block size. Not an
// interface of the published tables.
inline constexpr std::int32_t kBlockSourceTakesAnyBuffer = -100;

class IBlockReadStream : public IInterface {
public:
    // An interface of the object read from, with a reference, or null.
    virtual void* QuerySource(std::int32_t interfaceNumber) = 0;            // slot 3
    virtual std::uint64_t GetBlockSize() = 0;                               // slot 4
    // The size divided by the block size, taken upwards.
    virtual std::uint64_t GetBlockCount() = 0;                              // slot 5
    virtual std::uint64_t GetSizeInBytes() = 0;                             // slot 6
    virtual bool Rewind() = 0;                                              // slot 7
    // Delivers up to blocks whole blocks (the last one possibly short) into a buffer of
    // blocks x block size bytes; returns the bytes delivered. Fewer means the end or a
    // failure; what a failing call returns is each stream's to say.
    virtual std::uint64_t Read(void* buffer, std::uint64_t blocks) = 0;     // slot 8
    // Refused, position unchanged, when the result would pass the block count.
    virtual bool Skip(std::uint64_t blocks) = 0;                            // slot 9
    virtual bool IsEOF() = 0;                                               // slot 10
    virtual bool HasFailed() = 0;                                           // slot 11
    virtual bool IsReadable() = 0;                                          // slot 12
    virtual std::uint64_t GetPosition() = 0;                                // slot 13
    virtual std::uint64_t GetPositionInBytes() = 0;                         // slot 14
    // Reads should ask for a multiple of this many blocks; kNoReadGranularity for none.
    virtual std::uint64_t GetReadGranularity() = 0;                         // slot 15

protected:
    ~IBlockReadStream() = default;
};

} // namespace orbx
