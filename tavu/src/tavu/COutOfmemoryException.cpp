#include "tavu/COutOfmemoryException.h"

namespace tavu {

COutOfmemoryException::COutOfmemoryException(const String& message, std::uint64_t requestedSize)
    : CException(message.isNull() ? String("Unspecified error") : message, String("OutOfMemory")),
      requestedSize_(requestedSize)
{
}

} // namespace tavu
