#pragma once
#include "chf/IChunkSpaceListener.h"
#include "chf/IStream.h"

#include <cstdint>

namespace chf {

class IChunkHolder;

// The stream over one chunk's payload. Every level works directly on the file's one
// underlying stream with absolute offsets; when space is inserted or removed anywhere, the
// notifications keep the payload start and size of every open chunk right.
//
// Writing past the end grows the chunk in place (the bytes behind it move up, and every
// enclosing chunk grows with it). Reading never passes the end of the payload. The new size is
// written into the chunk header when the last reference goes.
class CChunkStream : public IStream, public virtual IChunkSpaceListener {
    friend class CChunkIterator;

public:
    // Size of a chunk header: the 4-byte id and the 64-bit payload size.
    static constexpr std::int64_t HeaderSize = 12;
    // The payload-size field is the last field before the payload.
    static constexpr std::int64_t SizeFieldSize = 8;

    // Takes a reference on `holder` (null for the file itself) and on `underlying`.
    CChunkStream(IChunkHolder* holder, IStream* underlying, std::int64_t payloadStart,
                 std::int64_t size);

    void addRef() override;
    // The release that ends the last reference writes a changed size back into the header,
    // unlinks the chunk from its holder and drops its references. When writing the size fails,
    // here or in a holder this release closes, the object is still freed with every reference
    // it held, and the first failure is thrown to the caller.
    void release() override;

    std::int64_t tell() override { return position_; }
    std::int64_t size() override { return size_; }
    // Any position from 0 on; a negative one is refused. Beyond the size, a write grows the
    // chunk to the end of the write.
    void seek(std::int64_t position) override;
    // Grows the chunk when the bytes pass its end; the gap up to the position, if any, is
    // part of the growth and its bytes are unspecified.
    void write(const void* source, std::int32_t length) override;
    // Refuses, without reading or moving, a read that would pass the end of the payload.
    void read(void* target, std::int32_t length) override;
    // The position must lie inside the payload or at its end.
    void insertSpace(std::int64_t count) override;
    // The removed bytes must lie inside the payload.
    void removeSpace(std::int64_t count) override;

    void spaceInserted(CChunkStream* source, std::int64_t position, std::int64_t count) override;
    void spaceRemoved(CChunkStream* source, std::int64_t position, std::int64_t count) override;

    std::int64_t payloadStart() const { return payloadStart_; }

protected:
    virtual ~CChunkStream();

    // Own start and size after an insertion or removal at an absolute position.
    void moveForInsertion(std::int64_t position, std::int64_t count);
    void moveForRemoval(std::int64_t position, std::int64_t count);
    // Passes an event that started here on to the holder.
    void tellHolderInserted(CChunkStream* source, std::int64_t position, std::int64_t count);
    void tellHolderRemoved(CChunkStream* source, std::int64_t position, std::int64_t count);

    IStream* underlying() const { return underlying_; }

private:
    void close();

    IChunkHolder* holder_;
    IStream* underlying_;
    std::int64_t payloadStart_;
    std::int64_t size_;
    std::int64_t position_ = 0;
    std::int64_t storedSize_;
    std::int32_t refCount_ = 1;
    CChunkStream* olderSibling_ = nullptr;
    CChunkStream* newerSibling_ = nullptr;
    bool removed_ = false;
};

} // namespace chf
