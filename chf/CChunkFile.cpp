/*
 * Creates or opens the top level of a chunk file at the stream's current position, which need not
 * be 0. Both ways pass the 16 header bytes first, then build a root iterator with no holder and
 * depth 0 whose payload starts right behind them.
 */
#include "chf/CChunkFile.h"

#include "chf/CChunkError.h"
#include "chf/LittleEndian.h"

#include <cstring>

namespace chf {

CChunkFile::CChunkFile(IStream* stream, std::int64_t payloadStart, std::int64_t size, const char* type)
    : CChunkIterator(nullptr, stream, payloadStart, size, 0)
{
    // Reads 8 bytes whatever the tag's length, so callers pass the header buffer and not a string
    // that may be shorter.
    std::memcpy(type_, type, TypeSize);
    type_[TypeSize] = '\0';
}

CChunkFile* CChunkFile::create(IStream* stream, const char* type)
{
    if (!type) throw CChunkError(ChunkErrorReason::BadType);
    unsigned char header[FileHeaderSize] = {};
    // "vordisc" fills 7 bytes and the zeroed header supplies the eighth.
    std::memcpy(header, type, strnlen(type, TypeSize));
    const std::int64_t start = stream->tell();
    stream->write(header, static_cast<std::int32_t>(FileHeaderSize));
    return new CChunkFile(stream, start + FileHeaderSize, 0, reinterpret_cast<const char*>(header));
}

CChunkFile* CChunkFile::open(IStream* stream)
{
    unsigned char header[FileHeaderSize];
    const std::int64_t start = stream->tell();
    stream->read(header, static_cast<std::int32_t>(FileHeaderSize));
    const std::int64_t bodySize = loadLE64(header + TypeSize);
    if (bodySize < 0) throw CChunkError(ChunkErrorReason::NegativeSize);
    return new CChunkFile(stream, start + FileHeaderSize, bodySize, reinterpret_cast<const char*>(header));
}

} // namespace chf
