/*
 * Turns the reason stored in a chunk error into a fixed message; the texts are string literals, so
 * what() allocates nothing and its pointer stays valid after the exception is gone.
 */
#include "chf/CChunkError.h"

namespace chf {

const char* CChunkError::what() const noexcept
{
    switch (reason_) {
    case ChunkErrorReason::NegativeSize: return "chunk file: negative stored size";
    case ChunkErrorReason::SizePastEnd: return "chunk file: chunk runs past the end of its container";
    case ChunkErrorReason::ReadPastEnd: return "chunk file: read past the end of the payload";
    case ChunkErrorReason::BadPosition: return "chunk file: position outside the payload";
    case ChunkErrorReason::BadCount: return "chunk file: negative length or count";
    case ChunkErrorReason::NoCurrentChunk: return "chunk file: no current chunk to open";
    case ChunkErrorReason::TooDeep: return "chunk file: chunks nested too deeply";
    case ChunkErrorReason::BadType: return "chunk file: no type tag";
    }
    // Reached only when the reason holds a value outside the cases above.
    return "chunk file: error";
}

} // namespace chf
