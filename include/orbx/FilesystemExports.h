#pragma once
// Exports of the ISO 9660 code: undecorated, C calling convention; each object returned
// carries one reference for the caller.
#include <cstdint>

namespace orbx {
class IDataComponentNameConverter;
class IFilesystem;
class IISOFilesystemEnumerator;
class IManager;
}

extern "C" {

// A new file-system object over the manager; flags select the file systems of its volumes
// (0x19 data discs, 0x21 video CDs, 0x81 DVD-video).
orbx::IFilesystem* ORBX_CreateIsoFilesystem(orbx::IManager* manager, std::uint32_t flags);
// A new enumerator of the file systems in containers named by "embobj:" URLs; flags go to
// the volumes it opens and, changeable, to its ISO 9660 and Joliet cursors.
orbx::IISOFilesystemEnumerator* ORBX_CreateIsoFilesystemEnumerator(orbx::IManager* manager, std::uint32_t flags);
orbx::IDataComponentNameConverter* ORBX_CreateNameConverterStandard(std::uint32_t flags);
orbx::IDataComponentNameConverter* ORBX_CreateNameConverterUnique(std::uint32_t flags);
// The longest volume label the flags' file systems take: 16, 32 or 11.
std::uint32_t ORBX_GetMaxLabelLength(std::int32_t flags);

} // extern "C"
