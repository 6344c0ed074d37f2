#include "driver/TrayCaps.h"

#include <cstring>

#include "core/IProperties.h"
#include "device/DriverCommand.h"
#include "device/ScsiBaseDevice.h"
#include "driver/DriverContext.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint8_t kEjectBit = 0x08;
constexpr std::uint16_t kRemovableMediumFeature = 0x0003;
constexpr std::uint8_t kCapabilitiesPage = 0x2A;

const std::uint8_t* reply(DriverContext* context) { return context->recorder->getTransferBuffer(); }

// MMC GET CONFIGURATION, RT 2: the header (8 bytes), then the feature's descriptor, whose
// first data byte carries the Eject bit.
bool ejectFromRemovableMediumFeature(DriverContext* context, bool* eject)
{
    constexpr std::uint32_t kBytes = 16;
    const std::uint8_t cdb[10] = {0x46, 0x02, 0, kRemovableMediumFeature, 0, 0, 0, 0, kBytes, 0};
    if (!ExecuteDriverCommand(context, 10, cdb, kBytes, 0, 0, false))
        return false;
    tavu::ByteReader bytes(reply(context), kBytes);
    const std::uint32_t available = (bytes.u32BEAt(0) & 0xFFFF) + 4;
    if (available < 13 || bytes.u16BEAt(8) != kRemovableMediumFeature || bytes.u8At(11) < 1)
        return false;
    *eject = (bytes.u8At(12) & kEjectBit) != 0;
    return bytes.ok();
}

// MMC MODE SENSE(10) of the capabilities page: its byte 6 carries the Eject bit.
bool ejectFromCapabilitiesPage(DriverContext* context, bool* eject)
{
    constexpr std::uint32_t kBytes = 8 + 256;
    const std::uint8_t cdb[10] = {0x5A, 0x08, kCapabilitiesPage, 0, 0, 0, 0, kBytes >> 8, kBytes & 0xFF, 0};
    if (!ExecuteDriverCommand(context, 10, cdb, kBytes, 0, 0, false))
        return false;
    tavu::ByteReader bytes(reply(context), kBytes);
    const std::uint32_t end = bytes.u16BEAt(0) + 2u;
    const std::uint32_t page = 8u + bytes.u16BEAt(6);
    if ((bytes.u8At(page) & 0x3F) != kCapabilitiesPage || page + 7 > end || bytes.u8At(page + 1) + 2u < 7)
        return false;
    *eject = (bytes.u8At(page + 6) & kEjectBit) != 0;
    return bytes.ok();
}

bool capsProperty(DriverContext* context, const char* name, float* value)
{
    return context->properties && context->properties->GetFloatA(name, value);
}

} // namespace

bool GetTrayCaps(DriverContext* context, TrayCaps* out)
{
    if (!context || !context->recorder || !out)
        return false;
    TrayCaps caps{};
    bool eject = false;
    const bool answered = ejectFromRemovableMediumFeature(context, &eject) || ejectFromCapabilitiesPage(context, &eject);
    float value = 0;
    if (answered) {
        caps.canEject = eject;
        if (capsProperty(context, "Caps_CloseTray", &value))
            caps.canCloseTray = value != 0;
    } else {
        bool any = false;
        if (capsProperty(context, "Caps_Eject", &value)) {
            caps.canEject = value != 0;
            any = true;
        }
        if (capsProperty(context, "Caps_CloseTray", &value)) {
            caps.canCloseTray = value != 0;
            any = true;
        }
        if (capsProperty(context, "Caps_LoadingMechanism", &value)) {
            caps.loadingMechanism = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
            any = true;
        }
        if (!any)
            return false;
    }
    *out = caps;
    return true;
}
