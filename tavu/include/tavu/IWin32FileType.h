#pragma once
#include "tavu/IFileType.h"

#include <cstdint>

namespace tavu {

class IWin32FileType : public virtual IFileType {
public:
    // A type that gathers the extensions of all types of one perceived kind.
    virtual bool isGroup() = 0;                 // slot 0
    // The shell's PERCEIVED_TYPE number.
    virtual std::int32_t getPerceivedType() = 0; // slot 1
};

} // namespace tavu
