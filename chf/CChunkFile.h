#pragma once
#include "chf/CChunkIterator.h"

#include <cstdint>

namespace chf {

// The top level of a chunk file: a 16-byte header (an 8-byte type tag padded with NUL bytes
// and the 64-bit body size) followed by the body, a sequence of chunks. The body size is
// written into the header when the last reference goes.
//
//     CMemStream* raw = new CMemStream;
//     CChunkFile* file = CChunkFile::create(raw, "vordisc");
//     CChunkIterator* chunk = file->appendChunk(0x44434241, 0);   // "ABCD"
//     chunk->write(data, length);
//     chunk->release();
//     file->release();                                            // sizes are right now
//     raw->release();
class CChunkFile : public CChunkIterator {
public:
    static constexpr std::int64_t FileHeaderSize = 16;
    static constexpr int TypeSize = 8;

    // Writes the header at the stream's current position: the type cut or padded to 8 bytes,
    // and a body size of 0. Returns the file with one reference, the caller's; the file holds
    // a reference on the stream.
    static CChunkFile* create(IStream* stream, const char* type);
    // Reads the header at the stream's current position. The type is not checked: the caller
    // compares getType() with the one it expects. A negative body size is refused.
    static CChunkFile* open(IStream* stream);

    // The type tag, NUL-terminated, owned by the file.
    const char* getType() const { return type_; }

protected:
    ~CChunkFile() override = default;

private:
    CChunkFile(IStream* stream, std::int64_t payloadStart, std::int64_t size, const char* type);

    char type_[TypeSize + 1] = {};
};

} // namespace chf
