#pragma once
// No volume of the kind sought is there.
#include "fs/CException.h"

namespace fs {

class CFilesystemNotFound : public CException {
public:
    const char* what() const noexcept override { return "fs::CFilesystemNotFound"; }
};

} // namespace fs
