#pragma once
// The bus scan of the drive search: the transport loaded and unloaded, host adapters counted
// and described, the device type and INQUIRY text of a target, its drive letter, and the
// largest transfer for a drive and disc type.
#include <cstdint>

#include "core/Win32.h"

namespace orbx {
class IString;
}

// Initialises the transport once (vor_spti.dll from the library's own folder by full path,
// else the system's ASPI module); later calls return true at once, whatever their flag.
bool InitScsiManager(std::uint8_t extendedDriveSearch);
bool InitScsiManagerEx(std::uint8_t extendedDriveSearch);
void UnloadAspiManager();
// The pass-through module's handle, null when the transport is another module or none.
HMODULE GetAspiModuleHandle();
std::int32_t GetHostAdapterCount();
// 0 when the transport cannot be initialised or the adapter cannot be asked.
std::int32_t GetHostAdapterTargetCount(std::int32_t hostAdapter);
// 16 characters and a NUL into out[17]; false (and an empty text) when unavailable.
bool GetHostAdapterId(std::int32_t hostAdapter, char* out);
// At least 32000; 0 without the pass-through module or when the adapter cannot be asked.
std::uint32_t GetHostAdapterMaxTransfer(std::int32_t hostAdapter);
// INQUIRY byte 0 & 0x1F; -1 when the device cannot be attached or asked; 0 without transport.
std::int32_t GetPeripheralDeviceType(std::int32_t hostAdapter, std::int32_t target);
// The 24 characters of vendor and product and a NUL into out[25].
bool ReadInquiryVendorProduct(std::int32_t hostAdapter, std::int32_t target, char* out);
// "E:" cut to length characters; 3 for a null buffer with a known letter; 0 without a letter.
std::int32_t GetDriveLetterText(std::int32_t hostAdapter, std::int32_t target, char* out, std::int32_t length);
// The Windows 9x device registry's letter of the device; 0 when none.
char FindDriveLetterInConfigManager(const char* vendor, const char* product, std::int32_t hostAdapter,
                                    std::int32_t target, std::int32_t reserved);
// From the adapter and "CDMaxBufferSize" / "DVDMaxBufferSize" of HKCU, else HKLM
// "SOFTWARE\vortanix\DRIVER2EXT\BUSDRIVERCONFIG". Without a value: CD types at least 32000,
// the others the adapter's (65536 at most, 65536 when unknown). A configured length is kept
// between one block and the 310,000-byte transfer buffer; 0 counts as no value.
std::uint32_t GetMaxTransferLength(std::int32_t hostAdapter, std::int32_t discType);
// "[%d:%d] - '%s'\n" as a library string; null without a manager.
orbx::IString* FormatDeviceTrace(std::int32_t hostAdapter, std::int32_t target, const char* text);
