#include "tavu/win32/CFileVersion.h"

namespace tavu::win32 {

CFileVersion::CFileVersion(const VS_FIXEDFILEINFO* fixed)
    : CVersion(HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
               LOWORD(fixed->dwFileVersionLS))
{
}

} // namespace tavu::win32
