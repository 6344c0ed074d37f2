#pragma once
#include "tavu/IBase.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

// One graphics adapter as the system reported it when the object was made. Facts that could
// not be read keep their start values: empty texts, memory -1, error code 0xFFFFFFFF,
// resolution 0 x 0, bits per pixel and refresh rate -1 (0 when the instance lacked them).
class IGraphicsAdapter : public virtual IBase {
public:
    virtual String getDeviceId() = 0;                                              // slot 0
    virtual String getName() = 0;                                                  // slot 1
    virtual String getInstalledDisplayDrivers() = 0;                               // slot 2
    virtual String getDriverVersion() = 0;                                         // slot 3
    // Bytes of adapter memory.
    virtual std::int64_t getAdapterRam() = 0;                                      // slot 4
    virtual std::uint32_t getConfigManagerErrorCode() = 0;                         // slot 5
    virtual void getResolution(std::int32_t& horizontal, std::int32_t& vertical) = 0;  // slot 6
    virtual std::int32_t getBitsPerPixel() = 0;                                    // slot 7
    virtual std::int32_t getRefreshRate() = 0;                                     // slot 8
};

} // namespace tavu
