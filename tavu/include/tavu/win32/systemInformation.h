#pragma once
// The pure parts of the system information: the descriptive name of the operating system from
// its version record and the facts Windows adds to it, and the execution state of a keep-awake
// request.
#include "tavu/String.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

struct OSNameFacts {
    OSVERSIONINFOEXW version{};
    // wProcessorArchitecture of the native system: 0 x86, 6 Itanium, 9 x64.
    WORD architecture = 0;
    // GetSystemMetrics(SM_SERVERR2) is not 0.
    bool serverR2 = false;
    // The product type of GetProductInfo; 0 when there is none.
    DWORD productType = 0;
};

// Such as "Microsoft Windows 7 Professional Service Pack 1 (build 7601), 64-bit". Throws
// CException "Unsupported OS" for a system outside the NT family up to version 4.
// The edition of a GetProductInfo product type; "" for a type without one.
const char* editionText(DWORD productType);

String buildOSName(const OSNameFacts& facts);

// The facts of the running system.
OSNameFacts readOSNameFacts(const OSVERSIONINFOEXW& version);

// The keep-awake flags 0x2, 0x4 and 0x8 as ES_CONTINUOUS, ES_DISPLAY_REQUIRED and
// ES_SYSTEM_REQUIRED; other bits count for nothing.
DWORD executionStateFor(std::uint32_t flags);

} // namespace tavu::win32
