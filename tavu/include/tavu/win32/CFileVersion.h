#pragma once
#include "tavu/CVersion.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// The file version of a version resource's fixed part; its product version is not used.
class CFileVersion : public CVersion {
public:
    explicit CFileVersion(const VS_FIXEDFILEINFO* fixed);
};

} // namespace tavu::win32
