#pragma once
// The core family of exported functions: undecorated, C calling convention. An object that
// one of them returns carries one reference for the caller.
#include <cstdint>

namespace orbx {
class IBuffer;
class IEnum;
class IInterface;
class IManager;
class IManagerCallbacks;
class IProperties;
class IReadStreamLocatorMap;
class IStatusDevice;
class IString;
}

extern "C" {

// Library life (the manager and the global locator map).
bool ORBX_CreateManager(std::int32_t interfaceNumber, void** out);
bool ORBX_CreateManagerEx(std::int32_t interfaceNumber, void** out, orbx::IManagerCallbacks* callbacks);
orbx::IManager* ORBX_GetMan();
orbx::IReadStreamLocatorMap* ORBX_GetGlobalLocMap();
orbx::IStatusDevice* ORBX_GetDefaultStatusDevice();
// Ends the manager whatever references remain: everything it holds is freed now, and the
// object itself goes with the last reference that projects, factories or the host still
// hold. Hosts call it before FreeLibrary.
void ORBX_Cleanup();

// The calling thread's last error.
void ORBX_SetLastError(std::int32_t code, orbx::IProperties* properties);
std::int32_t ORBX_GetLastError();
orbx::IProperties* ORBX_GetLastErrorProperties();
bool ORBX_IsErrorMessage(std::int32_t code);

orbx::IProperties* ORBX_CreateProperties();

// The largest file the volume of the path takes, in bytes.
std::uint64_t ORBX_GetMaximumFileSize(orbx::IString* path);

// The transfer buffer, returned directly with one reference (null when the object cannot
// be had). Without memory it is returned all the same, with -120 as the last error; the
// caller tests HasMemory.
orbx::IBuffer* ORBX_CreateBuffer(orbx::IStatusDevice* sd, std::int32_t blockCount, std::int32_t blockSize,
                                 std::int32_t maxReadBlocks, std::int32_t maxFillBlocks, std::int32_t fillerPriority);
orbx::IString* ORBX_GetXMLFromMessageID(std::int32_t messageId, orbx::IProperties* parameters);

void ORBX_ClearDiscCacheByDriveAddress(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun);

// Disc types, categories and speeds.
std::int32_t ORBX_GetDiscTypeCategory(std::int32_t discType);
std::int32_t ORBX_GetPrimaryDiscType(std::int32_t discType);
bool ORBX_DiscTypesComePossiblyFromSameDisc(std::int32_t a, std::int32_t b);
orbx::IString* ORBX_GetStringFromDiscType(std::int32_t discType);
orbx::IString* ORBX_GetStringFromDiscTypeCategory(std::int32_t category);
std::int32_t ORBX_GetIntFromDiscType(orbx::IString* name);
std::int32_t ORBX_GetIntFromDiscTypeCategory(orbx::IString* name);
orbx::IEnum* ORBX_EnumDiscTypes();
orbx::IEnum* ORBX_EnumDiscCapacities(std::int32_t discType);
std::int64_t ORBX_GetMaximumDiscCapacity(std::int32_t discType, std::int64_t sizeHint);
bool ORBX_CanDiscTypeBeFinalized(std::int32_t discType);
bool ORBX_HasDiscTypeTracksAfterErase(std::int32_t discType);
bool ORBX_IsDiscTypeEraseable(std::int32_t discType);
// The same function under a second name.
bool ORBX_IsDiscTypeRewriteable(std::int32_t discType);
bool ORBX_IsDiscTypeFormatable(std::int32_t discType);
bool ORBX_IsDiscTypePreformatted(std::int32_t discType);
bool ORBX_IsDiscTypeWriteable(std::int32_t discType);
double ORBX_KBSSpeedToXSpeed(double kbps, std::int32_t discType);
double ORBX_XSpeedToKBSSpeed(double factor, std::int32_t discType);
bool ORBX_IsSaneXSpeed(double factor, std::int32_t discType, double* corrected);
bool ORBX_IsSaneKBSSpeed(double kbps, std::int32_t discType, double* corrected);

} // extern "C"
