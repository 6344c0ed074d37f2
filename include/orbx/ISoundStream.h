#pragma once
// Decoded audio as it travels through the library (10000): plug-in decoders return it, filters
// take one and give one, the encoder turns a constant-format one into bytes. Used by one
// thread at a time.
#include "orbx/SoundFormat.h"
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ISoundStream : public IInterface {
public:
    // Delivers the next piece of decoded data: at most size bytes, in whole frames, often
    // fewer than asked before the end. bytesRead and format (when not null) receive the
    // piece's length and format; at the end the piece is empty. False on failure, with
    // bytesRead 0. A null buffer passes over the piece as Skip does.
    virtual bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                      SoundFormat* format) = 0;                                   // slot 3
    // Passes over the next piece; bytesSkipped receives its length.
    virtual bool Skip(std::uint32_t* bytesSkipped, SoundFormat* format) = 0;      // slot 4
    // Back to the start; failure cleared when it succeeds.
    virtual bool Rewind() = 0;                                                    // slot 5
    virtual std::uint64_t GetDurationMs() = 0;                                    // slot 6
    // Decoded bytes in the stream's format.
    virtual std::uint64_t GetSize() = 0;                                          // slot 7
    // Preparation before reading, reported through progress (which may be null).
    virtual bool Prepare(void* context, SoundProgressCallback progress) = 0;      // slot 8
    // The preparatory pass of that number over the data.
    virtual bool RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress) = 0;  // slot 9
    virtual std::uint32_t GetPassCount() = 0;                                     // slot 10
    virtual bool IsEnd() = 0;                                                     // slot 11
    virtual bool HasFailed() = 0;                                                 // slot 12
    // A stream that is not valid right after it was made is discarded by its maker.
    virtual bool IsValid() = 0;                                                   // slot 13

protected:
    ~ISoundStream() = default;
};

} // namespace orbx
