#pragma once
// The committed bytes of a process's private regions (heaps, stacks, VirtualAlloc): what
// Windows charges to the page file for it. Regions of image views are MEM_IMAGE, whichever
// way Wine filled them, so a DLL's sections never count. 0 when the process has gone.
#include <windows.h>

namespace bench {

inline SIZE_T privateCommitted(HANDLE process)
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (char* at = nullptr; VirtualQueryEx(process, at, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        char* next = static_cast<char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return total;
}

} // namespace bench
