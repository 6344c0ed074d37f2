#include "tavu/win32/CGraphicsAdapter.h"

#include "tavu/win32/wmiProperties.h"

namespace tavu::win32 {

namespace {

constexpr std::int64_t TwoToThe32 = std::int64_t{1} << 32;

String textOf(IWbemClassObject* instance, const char* property)
{
    String value;
    if (FAILED(getWmiString(instance, String(property), value))) return String::emptyUTF8();
    return value;
}

std::int32_t numberOrZero(IWbemClassObject* instance, const char* property)
{
    std::uint32_t value = 0;
    if (FAILED(getWmiUInt32(instance, String(property), value))) return 0;
    return static_cast<std::int32_t>(value);
}

// Holds a reference on the instance while it is read.
class Held {
public:
    explicit Held(IWbemClassObject* instance) : instance_(instance) { instance_->AddRef(); }
    ~Held() { instance_->Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    IWbemClassObject* instance_;
};

} // namespace

CGraphicsAdapter::CGraphicsAdapter(IWbemClassObject* instance)
    : deviceId_(String::emptyUTF8()),
      name_(String::emptyUTF8()),
      installedDisplayDrivers_(String::emptyUTF8()),
      driverVersion_(String::emptyUTF8())
{
    if (instance) read(instance);
}

void CGraphicsAdapter::read(IWbemClassObject* instance)
{
    Held hold(instance);
    deviceId_ = textOf(instance, "DeviceID");
    name_ = textOf(instance, "Name");
    installedDisplayDrivers_ = textOf(instance, "InstalledDisplayDrivers");
    driverVersion_ = textOf(instance, "DriverVersion");
    if (FAILED(getWmiInt64(instance, String("AdapterRAM"), adapterRam_))) {
        adapterRam_ = -1;
    } else {
        // WMI hands a 32-bit size of 2 GiB or more over as a negative signed number.
        while (adapterRam_ < 0) adapterRam_ += TwoToThe32;
    }
    if (FAILED(getWmiUInt32(instance, String("ConfigManagerErrorCode"), configManagerErrorCode_))) {
        configManagerErrorCode_ = 0xFFFFFFFF;
    }
    bitsPerPixel_ = numberOrZero(instance, "CurrentBitsPerPixel");
    refreshRate_ = numberOrZero(instance, "CurrentRefreshRate");
    horizontalResolution_ = numberOrZero(instance, "CurrentHorizontalResolution");
    verticalResolution_ = numberOrZero(instance, "CurrentVerticalResolution");
}

void CGraphicsAdapter::getResolution(std::int32_t& horizontal, std::int32_t& vertical)
{
    horizontal = horizontalResolution_;
    vertical = verticalResolution_;
}

} // namespace tavu::win32
