#pragma once
#include "tavu/CException.h"

#include <cstdint>

namespace tavu {

class COutOfmemoryException : public CException {
public:
    COutOfmemoryException(const String& message, std::uint64_t requestedSize);

    std::uint64_t getRequestedSize() const { return requestedSize_; }

private:
    std::uint64_t requestedSize_;
};

} // namespace tavu
