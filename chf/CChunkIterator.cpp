#include "chf/CChunkIterator.h"

#include "chf/CChunkError.h"
#include "chf/LittleEndian.h"

namespace chf {

CChunkIterator::CChunkIterator(IChunkHolder* holder, IStream* underlying, std::int64_t payloadStart,
                               std::int64_t size, int depth)
    : CChunkStream(holder, underlying, payloadStart, size), depth_(depth)
{
}

void CChunkIterator::clearCursor()
{
    id_ = 0;
    chunkSize_ = 0;
    hasChunk_ = false;
}

bool CChunkIterator::next()
{
    const std::int64_t target = hasChunk_ ? chunkPosition_ + HeaderSize + chunkSize_ : chunkPosition_;
    seek(target);
    chunkPosition_ = target;
    clearCursor();
    if (size() - target < HeaderSize) return false;

    unsigned char header[HeaderSize];
    read(header, static_cast<std::int32_t>(HeaderSize));
    const std::uint32_t id = loadLE32(header);
    std::int64_t payloadSize = loadLE64(header + 4);

    // A chunk that is open has its live size in memory; its header is only rewritten when it
    // closes.
    const std::int64_t childStart = payloadStart() + target + HeaderSize;
    for (CChunkStream* child = newestChild_; child; child = child->olderSibling_) {
        if (child->payloadStart_ == childStart) {
            payloadSize = child->size_;
            break;
        }
    }
    if (payloadSize < 0) throw CChunkError(ChunkErrorReason::NegativeSize);
    if (payloadSize > size() - target - HeaderSize) throw CChunkError(ChunkErrorReason::SizePastEnd);

    id_ = id;
    chunkSize_ = payloadSize;
    hasChunk_ = true;
    return true;
}

CChunkIterator* CChunkIterator::makeChild(std::int64_t childStart, std::int64_t childSize)
{
    if (depth_ >= MaxDepth) throw CChunkError(ChunkErrorReason::TooDeep);
    auto* child = new CChunkIterator(this, underlying(), childStart, childSize, depth_ + 1);
    child->olderSibling_ = newestChild_;
    if (newestChild_) newestChild_->newerSibling_ = child;
    newestChild_ = child;
    return child;
}

CChunkIterator* CChunkIterator::openChunk()
{
    if (!hasChunk_) throw CChunkError(ChunkErrorReason::NoCurrentChunk);
    return makeChild(payloadStart() + chunkPosition_ + HeaderSize, chunkSize_);
}

CChunkIterator* CChunkIterator::appendChunk(std::uint32_t id, std::int64_t size)
{
    if (size < 0 || size > INT64_MAX - HeaderSize) throw CChunkError(ChunkErrorReason::BadCount);
    if (depth_ >= MaxDepth) throw CChunkError(ChunkErrorReason::TooDeep);
    const std::int64_t total = size + HeaderSize;

    // The insertion lands exactly at the end of an open child when the cursor follows it;
    // the flag keeps that child from taking the new chunk into its payload.
    appending_ = true;
    try {
        seek(chunkPosition_);
        insertSpace(total);
    } catch (...) {
        appending_ = false;
        throw;
    }
    appending_ = false;
    chunkPosition_ -= total;

    unsigned char header[HeaderSize];
    storeLE32(header, id);
    storeLE64(header + 4, size);
    seek(chunkPosition_);
    write(header, static_cast<std::int32_t>(HeaderSize));
    id_ = id;
    chunkSize_ = size;
    hasChunk_ = true;

    CChunkIterator* child = makeChild(payloadStart() + chunkPosition_ + HeaderSize, size);
    try {
        next();
    } catch (...) {
        child->release();
        throw;
    }
    return child;
}

void CChunkIterator::setPosition(std::int64_t position)
{
    seek(position);
    chunkPosition_ = position;
    clearCursor();
}

void CChunkIterator::childClosed(CChunkStream* child)
{
    if (child->newerSibling_) child->newerSibling_->olderSibling_ = child->olderSibling_;
    if (child->olderSibling_) child->olderSibling_->newerSibling_ = child->newerSibling_;
    if (newestChild_ == child) newestChild_ = child->olderSibling_;
    child->olderSibling_ = nullptr;
    child->newerSibling_ = nullptr;
}

void CChunkIterator::spaceInserted(CChunkStream* source, std::int64_t position, std::int64_t count)
{
    // The cursor is relative to the payload start: an event in front of the payload moves the
    // payload as a whole and leaves the cursor alone.
    const bool inPayload = position >= payloadStart();
    moveForInsertion(position, count);
    if (inPayload) {
        const std::int64_t header = payloadStart() + chunkPosition_;
        if (position <= header)
            chunkPosition_ += count;
        else if (hasChunk_ && position >= header + HeaderSize && position <= header + HeaderSize + chunkSize_)
            chunkSize_ += count;
    }

    for (CChunkStream* child = newestChild_; child; child = child->olderSibling_) {
        if (child == source) continue;
        if (appending_ && child->payloadStart_ + child->size_ == position) continue;
        child->spaceInserted(nullptr, position, count);
    }
    tellHolderInserted(source, position, count);
}

void CChunkIterator::spaceRemoved(CChunkStream* source, std::int64_t position, std::int64_t count)
{
    const bool inPayload = position >= payloadStart();
    moveForRemoval(position, count);
    if (inPayload) {
        const std::int64_t header = payloadStart() + chunkPosition_;
        const std::int64_t cutEnd = position + count;
        if (hasChunk_ && position == header) {
            clearCursor();
        } else if (hasChunk_ && position > header) {
            if (position >= header + HeaderSize && position <= header + HeaderSize + chunkSize_)
                chunkSize_ -= count;
        } else if (cutEnd <= header) {
            chunkPosition_ -= count;
        } else if (position < header) {
            // The cursor lay inside the removed range: it lands where the range began, and
            // whatever chunk it was on is gone. A removal that starts at the cursor when it is
            // off any chunk takes only bytes behind it and leaves it where it is.
            chunkPosition_ = position - payloadStart();
            clearCursor();
        }
    }

    for (CChunkStream* child = newestChild_; child; child = child->olderSibling_) {
        if (child == source) continue;
        child->spaceRemoved(nullptr, position, count);
    }
    tellHolderRemoved(source, position, count);
}

} // namespace chf
