#include "driver/DriveControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "device/AspiCmd.h"
#include "device/DriverCommand.h"
#include "device/MmcModePages.h"
#include "device/ScsiBaseDevice.h"
#include "driver/BusScan.h"
#include "drives/ScsiCdDevice.h"

namespace {

constexpr std::int32_t kOpeningTray = 9, kTrayOpened = 10, kTrayNotOpened = -2;
constexpr std::int32_t kClosingTray = 11, kTrayClosed = 12, kTrayNotClosed = -3;
constexpr std::int32_t kLockingTray = 13, kUnlockingTray = 14, kTrayLocked = 15, kTrayUnlocked = 16;
constexpr std::int32_t kTrayNotLocked = -4, kTrayNotUnlocked = -5;
constexpr std::uint32_t kMechanismBytes = 7168;

ScsiCdDevice* cdDevice(DriverContext* context) { return context ? context->recorder : nullptr; }

void post(DriverContext* context, std::int32_t c1, std::int32_t c2, std::int32_t id)
{
    PostDriverStatusMessage(context, c1, c2, id);
}

void postText(DriverContext* context, const char* text)
{
    if (context && context->owner)
        PostPlainMessage(context, context->owner->CreateString(text, -1));
}

void reportError(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

// The tray message with the new lock count under "COUNT".
void postCount(DriverContext* context, std::int32_t id, std::int32_t count)
{
    orbx::IStatusDevice* device = context->statusDevice;
    if (!device || device->IsFiltered(id))
        return;
    orbx::IProperties* parameters = device->CreateProperties();
    if (parameters)
        parameters->SetProperty("%_COUNT%", static_cast<std::uint32_t>(count),
                                static_cast<std::int32_t>(orbx::PropertyType::Int));
    device->Message(5, 3, id, parameters);
    if (parameters)
        parameters->Release();
}

bool eject(DriverContext* context)
{
    ScsiCdDevice* device = cdDevice(context);
    return device && device->ejectTray() == 0;
}

bool load(DriverContext* context)
{
    ScsiCdDevice* device = cdDevice(context);
    return device && device->loadTray() == 0;
}

std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

} // namespace

bool OpenTray(DriverContext* context)
{
    post(context, 3, 3, kOpeningTray);
    char text[64];
    std::snprintf(text, sizeof text, "Writes %u/Tries %u\n", context ? context->writeCount : 0,
                  context ? context->writeTries : 0);
    postText(context, text);
    if (!eject(context)) {
        post(context, 3, 1, kTrayNotOpened);
        return false;
    }
    post(context, 3, 0, kTrayOpened);
    return true;
}

bool OpenTrayAlways(DriverContext* context)
{
    post(context, 3, 3, kOpeningTray);
    eject(context);
    post(context, 3, 0, kTrayOpened);
    return true;
}

bool CloseTray(DriverContext* context)
{
    post(context, 4, 3, kClosingTray);
    if (!load(context)) {
        post(context, 4, 1, kTrayNotClosed);
        return false;
    }
    post(context, 4, 0, kTrayClosed);
    return true;
}

bool CloseTrayAlways(DriverContext* context)
{
    post(context, 4, 3, kClosingTray);
    load(context);
    post(context, 4, 0, kTrayClosed);
    return true;
}

bool LockTray(DriverContext* context, bool lock)
{
    if (!context)
        return false;
    const std::int32_t count = lock ? context->trayLockCount + 1 : std::max(context->trayLockCount - 1, 0);
    context->trayLockCount = count;
    postCount(context, lock ? kLockingTray : kUnlockingTray, count);
    ScsiCdDevice* device = cdDevice(context);
    if (!device || !device->allowMediumRemoval(count == 0 ? 1 : 0)) {
        post(context, 5, 1, lock ? kTrayNotLocked : kTrayNotUnlocked);
        return false;
    }
    post(context, 5, 0, lock ? kTrayLocked : kTrayUnlocked);
    return true;
}

bool GetMechanismStatus(DriverContext* context, std::uint8_t* buffer, std::uint32_t length)
{
    const std::uint8_t cdb[12] = {0xBD, 0, 0, 0, 0, 0, 0, 0, kMechanismBytes >> 8, kMechanismBytes & 0xFF};
    if (!ExecuteDriverCommand(context, 12, cdb, kMechanismBytes, 0, 0, false)) {
        reportError(context);
        return false;
    }
    std::uint8_t* reply = context->recorder->getTransferBuffer();
    reply[7] = 0;
    reply[8] = 0;
    if (buffer)
        std::memcpy(buffer, reply, std::min(length, kMechanismBytes));
    return true;
}

bool GetMechanismStatusZero(DriverContext*, std::uint8_t* buffer, std::uint32_t length)
{
    if (buffer)
        std::memset(buffer, 0, length);
    return true;
}

bool GetBufferCapacity(DriverContext* context, std::uint32_t* length, std::uint32_t* freeBytes)
{
    const std::uint8_t cdb[10] = {0x5C, 0, 0, 0, 0, 0, 0, 0, 12, 0};
    if (!ExecuteDriverCommand(context, 10, cdb, 12, 0, 0, false)) {
        reportError(context);
        return false;
    }
    const std::uint8_t* reply = context->recorder->getTransferBuffer();
    if (length)
        *length = be32(reply + 4);
    if (freeBytes)
        *freeBytes = be32(reply + 8);
    return true;
}

bool GetBufferCapacityZero(DriverContext*, std::uint32_t* length, std::uint32_t* freeBytes)
{
    if (length)
        *length = 0;
    if (freeBytes)
        *freeBytes = 0;
    return true;
}

bool SetExclusiveAccess(DriverContext* context, bool exclusive)
{
    HMODULE module = GetAspiModuleHandle();
    if (!module)
        return true;
    using LockFn = int(__cdecl*)(int, int, int);
    auto lockDrive = reinterpret_cast<LockFn>(reinterpret_cast<void*>(GetProcAddress(module, "LockDrive")));
    auto unlockDrive = reinterpret_cast<LockFn>(reinterpret_cast<void*>(GetProcAddress(module, "UnlockDrive")));
    if (!lockDrive || !unlockDrive)
        return true;
    if (!context || !context->recorder)
        return false;
    const int lun = context->command ? context->command->getLun() : 0;
    const int ha = context->recorder->getHostAdapter();
    const int target = context->recorder->getTargetId();
    return (exclusive ? lockDrive(ha, target, lun) : unlockDrive(ha, target, lun)) != 0;
}
