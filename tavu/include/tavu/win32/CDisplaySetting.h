#pragma once
#include "tavu/CObject.h"
#include "tavu/IDisplaySetting.h"
#include "tavu/P.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// One display mode, copied from a DEVMODEW whatever its dmFields says.
class CDisplaySetting : public CObject, public virtual IDisplaySetting {
public:
    explicit CDisplaySetting(const DEVMODEW& mode);

    DisplayResolution getResolution() override { return {width_, height_}; }
    DisplayPosition getPosition() override { return {x_, y_}; }
    std::uint32_t getRefreshRate() override { return refreshRate_; }
    std::uint32_t getBitsPerPixel() override { return bitsPerPixel_; }
    std::uint32_t getLogPixels() override { return logPixels_; }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::int32_t x_;
    std::int32_t y_;
    std::uint32_t refreshRate_;
    std::uint32_t bitsPerPixel_;
    std::uint32_t logPixels_;
};

P<IDisplaySetting> makeDisplaySetting(const DEVMODEW& mode);

} // namespace tavu::win32
