#include "tavu/win32/CDisplaySetting.h"

namespace tavu::win32 {

CDisplaySetting::CDisplaySetting(const DEVMODEW& mode)
    : width_(mode.dmPelsWidth), height_(mode.dmPelsHeight), x_(mode.dmPosition.x), y_(mode.dmPosition.y),
      refreshRate_(mode.dmDisplayFrequency), bitsPerPixel_(mode.dmBitsPerPel), logPixels_(mode.dmLogPixels)
{
}

P<IDisplaySetting> makeDisplaySetting(const DEVMODEW& mode)
{
    return P<IDisplaySetting>::adopt(new CDisplaySetting(mode));
}

} // namespace tavu::win32
