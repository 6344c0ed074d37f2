/*
 * Builds a drive's context, tears it down and describes the drive. An open first takes its
 * references and sorts the drive properties into one set per disc type, then creates and attaches
 * the device objects, and binds the driver's tables last. Each object is stored in the context as
 * soon as it exists, so a failing step can hand the half-built context to CloseDriver.
 */
#include "driver/DriverOpen.h"

#include <cstring>
#include <strings.h>
#include <string>

#include "core/DiscType.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "core/Library.h"
#include "orbx/OrbxExports.h"
#include "device/AspiCmd.h"
#include "device/DriverCommand.h"
#include "device/IdentifyDriveClass.h"
#include "driver/BusScan.h"
#include "driver/CommandTimeouts.h"
#include "orbx/DriveInfo.h"
#include "drives/RecorderFactory.h"
#include "drives/ScsiCDRom.h"
#include "drives/ScsiDevice.h"

namespace {

// Copies every entry of source that target lacks, under the name source gives it.
void inheritProperties(orbx::IProperties* target, orbx::IProperties* source)
{
    // Entries the target already has win, so the order in which sources are inherited decides
    // which value survives.
    const std::int32_t n = source->GetPropertyCount();
    for (std::int32_t i = 0; i < n; ++i) {
        orbx::IString* name = source->GetPropertyName(i);
        if (!name)
            continue;
        if (!target->Has(name->GetA()))
            target->SetProperty(name->GetA(), source->GetPropertyValue(i), source->GetPropertyType(i));
        name->Release();
    }
}

bool hasPrefix(const char* name, const char* prefix) { return strncasecmp(name, prefix, std::strlen(prefix)) == 0; }

} // namespace

// Creates a new property set for each media object without releasing an earlier one, so it is to
// run once per context. With null properties the sets stay empty, as in OpenDefaultDriver.
void DistributeDriveProperties(DriverContext* context, orbx::IProperties* properties)
{
    for (int type = 0; type < kDiscTypeCount; ++type) {
        MediaObject* object = context->mediaObjects[type];
        object->owner = context;
        object->context = context;
        object->properties = ORBX_CreateProperties();
    }
    if (!properties)
        return;
    const std::int32_t count = properties->GetPropertyCount();
    for (std::int32_t i = 0; i < count; ++i) {
        orbx::IString* nameText = properties->GetPropertyName(i);
        if (!nameText)
            continue;
        // The text belongs to nameText, which is therefore released after the last use of name.
        const char* name = nameText->GetA();
        const std::int32_t kind = properties->GetPropertyType(i);
        const std::uint32_t value = properties->GetPropertyValue(i);
        // The loop does not stop at a match: a name that begins with the prefixes of several types
        // is stored in the set of each, with that prefix cut off.
        for (int type = 0; type < kDiscTypeCount; ++type) {
            const char* prefix = orbx::discTypeName(type);
            if (hasPrefix(name, prefix))
                context->mediaObjects[type]->properties->SetProperty(name + std::strlen(prefix), value, kind);
        }
        nameText->Release();
    }
    // The CD media objects also take every property without their prefix, under its full name.
    for (int type = kCdRom; type <= kCdRw; ++type) {
        orbx::IProperties* own = context->mediaObjects[type]->properties;
        const char* prefix = orbx::discTypeName(type);
        for (std::int32_t i = 0; i < count; ++i) {
            orbx::IString* nameText = properties->GetPropertyName(i);
            if (!nameText)
                continue;
            const char* name = nameText->GetA();
            // This runs after the prefixed entries were stored, so a setting made for this disc
            // type beats the general one of the same name. Names carrying another type's prefix
            // are copied too, with the prefix left on.
            if (!hasPrefix(name, prefix) && !own->Has(name))
                own->SetProperty(name, properties->GetPropertyValue(i), properties->GetPropertyType(i));
            nameText->Release();
        }
    }
    for (int type = kDvdRom; type <= kDvdMinusRDlLj; ++type)
        if (type != kDvdRom)
            inheritProperties(context->mediaObjects[type]->properties, context->mediaObjects[kDvdRom]->properties);
    // These two come after the DVD-ROM pass and fill gaps only: an entry already inherited from
    // DVD-ROM is not replaced by the sibling's.
    inheritProperties(context->mediaObjects[kDvdMinusRwRo]->properties, context->mediaObjects[kDvdMinusRw]->properties);
    inheritProperties(context->mediaObjects[kDvdPlusRDl]->properties, context->mediaObjects[kDvdPlusR]->properties);
}

// Accepts a context at any stage of opening, because members not yet set are still null.
void CloseDriver(DriverContext* context)
{
    if (!context)
        return;
    delete context->recorder;
    context->recorder = nullptr;
    for (int i = 0; i < kFeatureCount; ++i) {
        delete[] context->featureData[i];
        // Nulled because the context's destructor, run by the delete below, frees the same arrays
        // again.
        context->featureData[i] = nullptr;
        context->featureState[i] = 0;
    }
    delete[] context->capabilitiesPage;
    context->capabilitiesPage = nullptr;
    delete context->command;
    context->command = nullptr;
    if (context->owner)
        context->owner->Release();
    delete context->reader;
    if (context->properties)
        context->properties->Release();
    for (MediaObject* object : context->mediaObjects)
        if (object->properties) {
            object->properties->Release();
            object->properties = nullptr;
        }
    delete context;
}

DriverContext* OpenDriver(const MediaDriver* driver, std::uint16_t hostAdapter, std::uint16_t target,
                          orbx::IManager* owner, orbx::IProperties* properties)
{
    auto* context = new DriverContext;
    context->exactReadBufferSize = 1;
    std::int32_t exact = 0;
    if (properties && properties->GetIntA("ExactReadBufferSize", &exact))
        context->exactReadBufferSize = exact != 0;
    // The reference is taken before the first step that can fail, so the Release in CloseDriver is
    // balanced on the error paths too.
    if (properties)
        properties->AddRef();
    context->properties = properties;
    DistributeDriveProperties(context, properties);

    float device = 0;
    // The class is stored as a float and truncated to an integer, so 20.0 selects class 20. A
    // missing property ends the open before any device object is made.
    if (!properties || !properties->GetFloatA("Device", &device)) {
        CloseDriver(context);
        return nullptr;
    }
    context->driveClassIndex = static_cast<std::int32_t>(device);
    context->command = new AspiCmd(static_cast<std::int16_t>(hostAdapter), static_cast<std::int16_t>(target), 0);
    if (owner)
        owner->AddRef();
    context->owner = owner;

    ScsiDevice* recorder = CreateRecorder(&orbx::scsiManager(), context->driveClassIndex, hostAdapter);
    if (!recorder) {
        CloseDriver(context);
        return nullptr;
    }
    // Stored before attaching, so that CloseDriver frees the recorder if attach fails.
    context->recorder = recorder;
    if (!recorder->attach(0, hostAdapter, target)) {
        CloseDriver(context);
        return nullptr;
    }
    auto* reader = new ScsiCDRom(&orbx::scsiManager());
    reader->attach(0, hostAdapter, target);
    // Both objects work on the recorder's buffers; neither is the reader's to free.
    reader->setTransferBuffer(recorder->getTransferBuffer());
    // Sharing the buffers ties the reader to the recorder's lifetime: it must not run a command
    // once the recorder is deleted.
    reader->setSenseBuffer(recorder->getSenseBuffer());
    context->reader = reader;

    BindDriverContext(context, driver);
    RouteTimeoutNotices(context);
    SetupCommandTimeouts(context);
    return context;
}

// Ignores the caller's properties and gives the context an empty set of its own. The reader stays
// null and the drive class 0, so code working on such a context has to check for a reader.
DriverContext* OpenDefaultDriver(const MediaDriver* driver, std::uint16_t hostAdapter, std::uint16_t target,
                                 orbx::IManager* owner, orbx::IProperties*)
{
    auto* context = new DriverContext;
    context->exactReadBufferSize = 0;
    context->properties = ORBX_CreateProperties();
    DistributeDriveProperties(context, nullptr);
    context->command = new AspiCmd(static_cast<std::int16_t>(hostAdapter), static_cast<std::int16_t>(target), 0);
    if (owner)
        owner->AddRef();
    context->owner = owner;
    auto* recorder = new ScsiDevice(&orbx::scsiManager());
    context->recorder = recorder;
    if (!recorder->attach(0, hostAdapter, target)) {
        CloseDriver(context);
        return nullptr;
    }
    BindDriverContext(context, driver);
    RouteTimeoutNotices(context);
    return context;
}

bool GetDeviceInfo(DriverContext* context, DriveInfo* out)
{
    if (!context || !context->recorder || !out)
        return false;
    std::uint8_t inquiry[44];
    if (!MMCInquiry(context, inquiry))
        return false;
    // The record is filled locally and copied out at the end, so a failed inquiry leaves the
    // caller's record untouched.
    DriveInfo info{};
    info.deviceType = inquiry[0] & 0x1F;
    std::memcpy(info.vendor, inquiry + 8, 8);
    std::memcpy(info.product, inquiry + 16, 16);
    std::memcpy(info.revision, inquiry + 32, 4);
    // Vendor and product lie side by side in the inquiry data, 8 and 16 bytes, so one copy of 24
    // takes both.
    std::memcpy(info.vendorProduct, inquiry + 8, 24);
    info.inquiryVersion = inquiry[2];
    info.inquiryFlags = inquiry[1];
    info.hostAdapter = static_cast<std::uint8_t>(context->recorder->getHostAdapter());
    info.target = static_cast<std::uint8_t>(context->recorder->getTargetId());
    info.lun = context->command ? static_cast<std::uint8_t>(context->command->getLun()) : 0;

    GetDriveLetterText(info.hostAdapter, info.target, info.driveLetter, sizeof info.driveLetter - 1);

    char name[kDriverNameBytes];
    // The record's name is cut at its first blank before the class name is appended: "DEF-DRV"
    // followed by blanks contributes just "DEF-DRV". Without a driver the text is the class name
    // alone.
    std::string text = context->driver ? std::string(context->driver->name, kDriverNameBytes - 1) : std::string();
    const std::size_t blank = text.find(' ');
    if (blank != std::string::npos)
        text.resize(blank);
    text += DriveClassName(context->driveClassIndex);
    SetDriverName(name, text.c_str());
    std::memcpy(info.name, name, sizeof info.name);

    GetHostAdapterId(info.hostAdapter, info.adapterId);
    info.maxTransferLength = GetHostAdapterMaxTransfer(info.hostAdapter);
    *out = info;
    return true;
}
