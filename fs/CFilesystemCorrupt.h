#pragma once
// A descriptor fails its checks, or a structure that must be there is not.
#include "fs/CException.h"

namespace fs {

class CFilesystemCorrupt : public CException {
public:
    const char* what() const noexcept override { return "fs::CFilesystemCorrupt"; }
};

} // namespace fs
