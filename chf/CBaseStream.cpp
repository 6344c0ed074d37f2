/*
 * Opens or closes a gap at the current position by shifting the tail of the stream, using the
 * seek, read, write and end-moving calls of the concrete stream. Both moves pass the tail through
 * one buffer that is kept for later moves. The position is not put back after a tail has moved.
 * The object deletes itself when its count reaches zero.
 */
#include "chf/CBaseStream.h"

#include <algorithm>

namespace chf {

void CBaseStream::addRef()
{
    ++refCount_;
}

void CBaseStream::release()
{
    if (--refCount_ == 0) delete this;
}

unsigned char* CBaseStream::moveBuffer()
{
    if (!moveBuffer_) moveBuffer_.reset(new unsigned char[MoveBufferSize]);
    return moveBuffer_.get();
}

void CBaseStream::insertSpace(std::int64_t count)
{
    if (count == 0) return;
    if (count < 0) raiseError(StreamErrorCode::Write);
    const std::int64_t at = tell();
    const std::int64_t end = size();
    if (at > end) raiseError(StreamErrorCode::Seek);
    unsigned char* buffer = moveBuffer();

    // The block that ends the tail is copied first; when it would land beyond the current end
    // the end moves out first, so that every write below lands inside the stream.
    const std::int64_t lastStart = std::max(end - MoveBufferSize, at);
    // With end 100, position 90 and count 50, the 10-byte tail belongs at 140, so the end goes to
    // 140 and the write then carries it to 150.
    if (lastStart + count > end) growTo(lastStart + count);

    std::int64_t blockEnd = end;
    while (blockEnd > at) {
        const std::int64_t blockStart = std::max(blockEnd - MoveBufferSize, at);
        const auto length = static_cast<std::int32_t>(blockEnd - blockStart);
        seek(blockStart);
        read(buffer, length);
        seek(blockStart + count);
        write(buffer, length);
        blockEnd = blockStart;
    }
}

void CBaseStream::removeSpace(std::int64_t count)
{
    if (count == 0) return;
    if (count < 0) raiseError(StreamErrorCode::Write);
    const std::int64_t end = size();
    const std::int64_t at = tell();
    // Comparing with end - at, instead of adding at + count, keeps a huge count from overflowing.
    if (at > end || count > end - at) raiseError(StreamErrorCode::Seek);
    unsigned char* buffer = moveBuffer();

    std::int64_t from = at + count;
    std::int64_t to = at;
    // Each write lands below the bytes still to be read, so copying forward loses nothing.
    while (from < end) {
        const auto length = static_cast<std::int32_t>(std::min<std::int64_t>(end - from, MoveBufferSize));
        seek(from);
        read(buffer, length);
        seek(to);
        write(buffer, length);
        from += length;
        to += length;
    }
    shrinkTo(end - count);
}

} // namespace chf
