#pragma once
#include "chf/CStreamError.h"
#include "chf/IStream.h"

#include <cstdint>
#include <memory>

namespace chf {

// Common base of the raw streams: the reference count and the tail move behind insertSpace
// and removeSpace. A concrete stream supplies position, size, seek, read and write, and the
// two ways of moving its end.
class CBaseStream : public IStream {
public:
    // Size of the buffer the tail is moved through, allocated at the first move.
    static constexpr std::int32_t MoveBufferSize = 65536;

    void addRef() override;
    void release() override;

    // Inserts `count` bytes at the position. At the end of the stream only the end moves;
    // otherwise the tail is copied up from the back, block by block, so no byte is
    // overwritten before it was copied.
    void insertSpace(std::int64_t count) override;
    // Removes `count` bytes at the position (they must lie before the end), copying the tail
    // down from the front and then cutting the end.
    void removeSpace(std::int64_t count) override;

    // Cuts the stream to `newSize` bytes; a position beyond it is unspecified afterwards.
    virtual void shrinkTo(std::int64_t newSize) = 0;  // own slot 0
    // Extends the stream to `newSize` bytes; the new bytes are unspecified.
    virtual void growTo(std::int64_t newSize) = 0;    // own slot 1
    // Throws the CStreamError of `code`; never returns.
    [[noreturn]] virtual void raiseError(StreamErrorCode code) = 0;  // own slot 2

protected:
    CBaseStream() = default;
    ~CBaseStream() override = default;
    CBaseStream(const CBaseStream&) = delete;
    CBaseStream& operator=(const CBaseStream&) = delete;

private:
    unsigned char* moveBuffer();

    std::int32_t refCount_ = 1;
    std::unique_ptr<unsigned char[]> moveBuffer_;
};

} // namespace chf
