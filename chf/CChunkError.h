#pragma once
#include <exception>

namespace chf {

// What was wrong with a chunk file or with a request made of a chunk object.
enum class ChunkErrorReason {
    NegativeSize,      // a stored size is negative
    SizePastEnd,       // a chunk's payload runs past the end of the payload around it
    ReadPastEnd,       // a read would pass the end of the payload
    BadPosition,       // a negative position, or space changed outside the payload
    BadCount,          // a negative length or count
    NoCurrentChunk,    // openChunk without a current chunk
    TooDeep,           // nesting beyond the limit
    BadType,           // a null type tag
};

// A damaged chunk file or a request that would damage one. Raw-stream failures are
// CStreamError; both are std::exception.
class CChunkError : public std::exception {
public:
    explicit CChunkError(ChunkErrorReason reason) : reason_(reason) {}
    ChunkErrorReason reason() const { return reason_; }
    const char* what() const noexcept override;

private:
    ChunkErrorReason reason_;
};

} // namespace chf
