#pragma once
// The user cancelled a long file-system operation through the status device.
#include "fs/CException.h"

namespace fs {

class CUserAborted : public CException {
public:
    const char* what() const noexcept override { return "fs::CUserAborted"; }
};

} // namespace fs
