#pragma once
#include "chf/CChunkStream.h"
#include "chf/IChunkHolder.h"
#include "chf/IChunkSpaceListener.h"

#include <cstdint>

namespace chf {

// A chunk stream that walks and appends the chunks inside its payload. The cursor is either on
// a chunk (its id, payload size and header position are known) or off any chunk (the position
// says where the next header is read or where appendChunk inserts).
//
// Chunk files are outside input: next() refuses a stored payload size that is negative or
// runs past the end of this payload, so a damaged file gives a CChunkError, never a walk
// outside its container.
class CChunkIterator : public CChunkStream, public IChunkHolder {
public:
    // Open chunk objects may nest at most this deep below the file.
    static constexpr int MaxDepth = 256;

    CChunkIterator(IChunkHolder* holder, IStream* underlying, std::int64_t payloadStart,
                   std::int64_t size, int depth);

    void addRef() override { CChunkStream::addRef(); }
    void release() override { CChunkStream::release(); }

    // Moves to the chunk behind the current one (or reads the header at the cursor position
    // when off any chunk). False, and off any chunk, when fewer than 12 bytes remain.
    bool next();
    // The current chunk's id; 0 when there is none.
    std::uint32_t getId() const { return hasChunk_ ? id_ : 0; }
    // The current chunk's header position relative to the payload start; 0 when there is none.
    std::int64_t getChunkPosition() const { return hasChunk_ ? chunkPosition_ : 0; }
    // A new iterator (one reference, the caller's) over the current chunk's payload. Refuses
    // when there is no current chunk. Opening a chunk twice gives two streams over the same
    // bytes that keep each other's sizes right.
    CChunkIterator* openChunk();
    // Inserts a chunk of `id` with `size` reserved payload bytes (not cleared) at the cursor:
    // in front of the current chunk, or at the cursor position when off any chunk. Returns an
    // iterator (one reference, the caller's) over its payload; the cursor ends on the chunk
    // behind the new one, or off any chunk.
    CChunkIterator* appendChunk(std::uint32_t id, std::int64_t size);
    // The same for a caller that keeps a listener with the chunk it opens: the listener is
    // the caller's and is not told anything here.
    CChunkIterator* appendChunk(std::uint32_t id, std::int64_t size, IChunkSpaceListener* listener)
    {
        (void)listener;
        return appendChunk(id, size);
    }
    // Places the cursor off any chunk at `position`; next() reads the header there.
    void setPosition(std::int64_t position);
    void rewind() { setPosition(0); }

    void spaceInserted(CChunkStream* source, std::int64_t position, std::int64_t count) override;
    void spaceRemoved(CChunkStream* source, std::int64_t position, std::int64_t count) override;
    void childClosed(CChunkStream* child) override;

protected:
    ~CChunkIterator() override = default;

private:
    void clearCursor();
    CChunkIterator* makeChild(std::int64_t childStart, std::int64_t childSize);

    CChunkStream* newestChild_ = nullptr;
    std::uint32_t id_ = 0;
    std::int64_t chunkSize_ = 0;
    std::int64_t chunkPosition_ = 0;
    bool hasChunk_ = false;
    bool appending_ = false;
    int depth_;
};

} // namespace chf
