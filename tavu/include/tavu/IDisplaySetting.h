#pragma once
// One display mode.
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

struct DisplayResolution {
    std::uint32_t width;
    std::uint32_t height;
};

struct DisplayPosition {
    std::int32_t x;
    std::int32_t y;
};

class IDisplaySetting : public virtual IBase {
public:
    virtual DisplayResolution getResolution() = 0;  // slot 0
    virtual DisplayPosition getPosition() = 0;      // slot 1
    virtual std::uint32_t getRefreshRate() = 0;     // slot 2
    virtual std::uint32_t getBitsPerPixel() = 0;    // slot 3
    virtual std::uint32_t getLogPixels() = 0;       // slot 4
};

} // namespace tavu
