#pragma once
// A structure the code does not handle.
#include "fs/CException.h"

namespace fs {

class CUnsupported : public CException {
public:
    const char* what() const noexcept override { return "fs::CUnsupported"; }
};

} // namespace fs
