#include "disc/CMediaBCAInfo.h"

#include "orbx/OrbxExports.h"

#include <windows.h>

#include <cstdio>

namespace orbx {

namespace {

constexpr std::int32_t kBdCategory = 2;

} // namespace

std::uint8_t CMediaBCAInfo::bdByte(int n) const
{
    if (ORBX_GetDiscTypeCategory(record_.discType) != kBdCategory)
        return 0;
    char line[32];
    std::snprintf(line, sizeof line, "BCA [%d]: %02x\n", n, record_.bca[n]);
    OutputDebugStringA(line);
    return record_.bca[n];
}

std::uint8_t CMediaBCAInfo::GetBCAByte2Low() { return bdByte(2) & 0x0F; }
std::uint8_t CMediaBCAInfo::GetBCAByte3() { return bdByte(3); }
std::uint8_t CMediaBCAInfo::GetBCAByte7() { return bdByte(7); }

// The mark of an archival BD, asked byte by byte until one differs.
bool CMediaBCAInfo::IsMarkedMedium() { return GetBCAByte2Low() == 0 && GetBCAByte3() == 0x15 && GetBCAByte7() == 2; }

void CMediaBCAInfo::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CMediaBCAInfo();
}

} // namespace orbx
