#pragma once
// The writer finds no room for its structures.
#include "fs/CException.h"

namespace fs {

class CNotEnoughSpace : public CException {
public:
    const char* what() const noexcept override { return "fs::CNotEnoughSpace"; }
};

} // namespace fs
