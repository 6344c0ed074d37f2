#include "chf/CStreamError.h"

namespace chf {

const char* CStreamError::what() const noexcept
{
    switch (code_) {
    case StreamErrorCode::Tell: return "chunk-file stream: cannot tell the position";
    case StreamErrorCode::Size: return "chunk-file stream: cannot tell the size";
    case StreamErrorCode::Seek: return "chunk-file stream: cannot set the position";
    case StreamErrorCode::Write: return "chunk-file stream: write failed";
    case StreamErrorCode::Read: return "chunk-file stream: read failed";
    case StreamErrorCode::Shrink: return "chunk-file stream: cannot cut the end or get memory";
    case StreamErrorCode::Grow: return "chunk-file stream: cannot move the end out";
    }
    return "chunk-file stream: failure";
}

} // namespace chf
