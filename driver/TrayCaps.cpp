#include "driver/TrayCaps.h"

#include "orbx/IProperties.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "driver/DriverContext.h"

namespace {

constexpr std::uint8_t kEjectBit = 0x08;
constexpr int kRemovableMediumFeature = 0x0003;
// The feature's first data byte follows the 8-byte header and the 4-byte descriptor header.
constexpr int kFeatureFlagsAt = 12;
constexpr int kPageFlagsAt = 6;

// The Eject bit of the Removable Medium feature, through the context's feature cache.
bool ejectFromRemovableMediumFeature(DriverContext* context, bool* eject)
{
    std::uint8_t* feature = nullptr;
    if (!MMCGetFeature(context, kRemovableMediumFeature, &feature, kFeatureFlagsAt + 1))
        return false;
    *eject = (feature[kFeatureFlagsAt] & kEjectBit) != 0;
    FreeReply(feature);
    return true;
}

// The Eject bit of the capabilities page, read once per context.
bool ejectFromCapabilitiesPage(DriverContext* context, bool* eject)
{
    std::uint8_t* page = nullptr;
    if (!GetCachedCapabilitiesPage(context, &page))
        return false;
    // The copy holds at least 33 bytes, zero where the drive's page is shorter.
    *eject = (page[kPageFlagsAt] & kEjectBit) != 0;
    FreeReply(page);
    return true;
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
