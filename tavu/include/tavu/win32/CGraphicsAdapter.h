#pragma once
#include "tavu/CObject.h"
#include "tavu/IGraphicsAdapter.h"
#include "tavu/String.h"
#include "tavu/win32/wbemApi.h"

#include <cstdint>

namespace tavu::win32 {

// A snapshot of one instance of the WMI class Win32_VideoController.
class CGraphicsAdapter : public CObject, public virtual IGraphicsAdapter {
public:
    // Reads the instance during the call only; without one the start values stay.
    explicit CGraphicsAdapter(IWbemClassObject* instance);

    String getDeviceId() override { return deviceId_; }
    String getName() override { return name_; }
    String getInstalledDisplayDrivers() override { return installedDisplayDrivers_; }
    String getDriverVersion() override { return driverVersion_; }
    std::int64_t getAdapterRam() override { return adapterRam_; }
    std::uint32_t getConfigManagerErrorCode() override { return configManagerErrorCode_; }
    void getResolution(std::int32_t& horizontal, std::int32_t& vertical) override;
    std::int32_t getBitsPerPixel() override { return bitsPerPixel_; }
    std::int32_t getRefreshRate() override { return refreshRate_; }

private:
    void read(IWbemClassObject* instance);

    String deviceId_;
    String name_;
    String installedDisplayDrivers_;
    String driverVersion_;
    std::int64_t adapterRam_ = -1;
    std::uint32_t configManagerErrorCode_ = 0xFFFFFFFF;
    std::int32_t horizontalResolution_ = 0;
    std::int32_t verticalResolution_ = 0;
    std::int32_t bitsPerPixel_ = -1;
    std::int32_t refreshRate_ = -1;
};

} // namespace tavu::win32
