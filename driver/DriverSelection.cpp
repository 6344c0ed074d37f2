/*
 * Chooses a driver record by opening a temporary context on the drive and asking what it can
 * write. The peripheral device type is checked first; then the capabilities page, the profiles and
 * features, and the inquiry text are weighed in a fixed order. The temporary context is closed
 * before returning, so the caller receives a record and not an open drive. The choice also shows
 * in the "Device" property and in the log element.
 */
#include "driver/DriverSelection.h"

#include <bit>
#include <cstring>

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "driver/BusScan.h"
#include "driver/DriveControl.h"
#include "driver/DriverContext.h"
#include "driver/DriverOpen.h"
#include "driver/InquiryTable.h"
#include "drives/ScsiCDRom.h"
#include "tinyxml.h"

namespace {

constexpr std::int32_t kCdDvdDevice = 5;
constexpr float kAtapiReaderClass = 20;
constexpr float kMmcWriterClass = 56;
constexpr std::uint32_t kFastCdWriterSpeed = 0x1080;
constexpr int kProbePageBytes = 22;

void setDevice(orbx::IProperties* properties, float value)
{
    // SetFloat takes the float's bit pattern, not its value: 20.0 is passed as 0x41A00000. A plain
    // conversion to an integer would store a different number.
    if (properties)
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(value));
}

// GET CONFIGURATION of one feature (RT 2); its first data byte in *firstByte.
bool hasFeature(DriverContext* context, int feature, std::uint8_t* firstByte)
{
    std::uint8_t* data = nullptr;
    if (!MMCGetConfiguration(context, 2, feature, &data, 0, false, 0))
        return false;
    // The length field does not count its own four bytes. The first descriptor starts at byte 8,
    // so 12 bytes are needed to read its code and added length, and a 13th for its first data
    // byte. The code is compared because a reply may lack the feature asked for.
    const std::uint32_t length = (std::uint32_t(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3]) + 4;
    const bool found = length >= 12 && (data[8] << 8 | data[9]) == feature;
    *firstByte = found && length >= 13 && data[11] >= 1 ? data[12] : 0;
    FreeReply(data);
    return found;
}

struct Probe {
    bool hasPage = false;
    bool cdWriter = false;
    bool dvdWriter = false;
    std::uint32_t speedWord = 0;
};

Probe probe(DriverContext* context)
{
    Probe p;
    std::uint8_t* page = nullptr;
    if (GetModePage2A(context, &page, kProbePageBytes)) {
        p.hasPage = true;
        p.cdWriter = page[3] & 0x01;
        p.dvdWriter = page[3] & 0x30;
        // Four bytes are read as one big-endian number: 00 00 10 80 gives 4224, which just reaches
        // kFastCdWriterSpeed.
        p.speedWord = std::uint32_t(page[18]) << 24 | page[19] << 16 | page[20] << 8 | page[21];
        FreeReply(page);
    }
    std::uint8_t first = 0;
    // This can add the DVD writer mark but never removes one set from the mode page. Feature 0x2B
    // counts only with bit 0 of its first data byte set. Requests stop at the first match.
    if (MMCHasProfile(context, 0x12) || hasFeature(context, 0x2F, &first) ||
        (hasFeature(context, 0x2B, &first) && (first & 0x01)))
        p.dvdWriter = true;
    return p;
}

} // namespace

const MediaDriver* SelectMediaDriver(std::uint16_t hostAdapter, std::uint16_t target, orbx::IManager* manager,
                                     orbx::IProperties* properties, TiXmlElement* logNode)
{
    auto* element = new TiXmlElement("defaultdriver");
    orbx::IStatusDevice* status = nullptr;
    void* out = nullptr;
    if (manager && manager->QueryInterface(orbx::iid::StatusDevice, &out))
        status = static_cast<orbx::IStatusDevice*>(out);

    const MediaDriver* result = &kDefaultDriver;
    float given = 0;
    const bool deviceGiven = properties && properties->GetFloatA("Device", &given);
    if (GetPeripheralDeviceType(hostAdapter, target) == kCdDvdDevice) {
        // OpenDriver fails without "Device", so a provisional class is written first. It remains
        // in the properties if the open fails. With null properties nothing can be written, the
        // open fails and the default record is returned.
        if (!deviceGiven)
            setDevice(properties, kAtapiReaderClass);
        if (DriverContext* context = OpenDriver(&kMmcWriterDriver, hostAdapter, target, manager, properties)) {
            context->statusDevice = status;
            BindDriverContext(context, &kMmcWriterDriver);
            SetExclusiveAccess(context, true);
            char text[25] = {};
            ReadInquiryVendorProduct(hostAdapter, target, text);
            const Probe p = probe(context);
            const std::int32_t older = SelectDriverForInquiry(text);
            // The drive's own answers come before the inquiry table: a DVD writer gets the DVD
            // record even if the table lists it. A CD writer with speed word 4224 passes here,
            // while 4223 goes on to the table.
            if (p.dvdWriter || (p.cdWriter && p.speedWord >= kFastCdWriterSpeed)) {
                result = p.dvdWriter ? &kMmcDvdDriver : &kMmcWriterDriver;
                if (!deviceGiven)
                    setDevice(properties, kMmcWriterClass);
            } else if (older != -1) {
                result = &kCwDriver;
                if (!deviceGiven)
                    setDevice(properties, static_cast<float>(older));
            } else {
                if (!deviceGiven)
                    setDevice(properties, kAtapiReaderClass);
                if (p.cdWriter) {
                    result = &kMmcRewriterDriver;
                } else if (p.hasPage) {
                    result = &kMmcReaderDriver;
                } else {
                    ScsiCDRom* reader = context->reader;
                    std::uint16_t length = 0, flags = 0, mode = 0;
                    // Reached when the drive has no capabilities page; whether it returns a block
                    // descriptor then decides between the two reader records.
                    result = reader && reader->getBlockDescriptor(&length, &flags, &mode) ? &kScsiReaderDriver
                                                                                           : &kMmcReaderDriver;
                }
            }
            SetExclusiveAccess(context, false);
            // The context holds no reference of its own to the status device, so the pointer is
            // cleared here and the one reference is released at the end.
            context->statusDevice = nullptr;
            CloseDriver(context);
        }
    }
    element->SetAttribute("driver", std::string(result->name, std::strcspn(result->name, " ")).c_str());
    // The parent node takes ownership of the linked element; without a parent it has to be deleted
    // here.
    if (logNode)
        logNode->LinkEndChild(element);
    else
        delete element;
    if (status)
        status->Release();
    return result;
}
