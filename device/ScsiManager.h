#pragma once
// The process-wide front of the transport: it initialises the ASPI module and its host
// adapters, and carries the device-list logging flag that drive identification reads. Every
// drive class is made with it. The library's start-up builds the one instance (see
// orbx::scsiManager).
#include <cstdint>

class ScsiManager {
public:
    // Makes sure the AspiManager exists (so that it is destroyed after this object).
    ScsiManager();
    ~ScsiManager();
    ScsiManager(const ScsiManager&) = delete;
    ScsiManager& operator=(const ScsiManager&) = delete;

    // Loads the module and its adapters; false with the error text when that fails or no
    // adapter is found.
    bool init(bool extendedDriveSearch);
    std::uint16_t adapterCount() const { return adapterCount_; }
    const char* errorText() const { return errorText_; }
    bool deviceListLogging() const { return deviceListLogging_; }
    void setDeviceListLogging(bool on) { deviceListLogging_ = on; }

private:
    std::uint16_t adapterCount_ = 0;
    char errorText_[256] = {};
    bool deviceListLogging_ = true;
};
