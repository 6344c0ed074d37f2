#include "tavu/win32/CDisplayInformation.h"

#include "tavu/CArray.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CDisplaySetting.h"

#include <cwchar>

namespace tavu::win32 {

namespace {

constexpr std::int32_t SettingsCapacity = 10;

String trimmed(const wchar_t* text)
{
    std::size_t begin = 0;
    std::size_t end = wcsnlen(text, 128);
    while (begin < end && text[begin] == L' ') ++begin;
    while (end > begin && text[end - 1] == L' ') --end;
    return fromWChar(text + begin, static_cast<std::int32_t>(end - begin));
}

DEVMODEW freshMode()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    return mode;
}

} // namespace

CDisplayInformation::CDisplayInformation(const DISPLAY_DEVICEW& adapter)
{
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof monitor;
    if (EnumDisplayDevicesW(adapter.DeviceName, 0, &monitor, 0)) name_ = trimmed(monitor.DeviceString);
    else name_ = trimmed(adapter.DeviceString);
    settings_ = makeArray(__FILE__, __LINE__, SettingsCapacity);
    DEVMODEW mode = freshMode();
    for (DWORD index = 0; EnumDisplaySettingsW(adapter.DeviceName, index, &mode); ++index)
        settings_->append(makeDisplaySetting(mode).get());
    mode = freshMode();
    if (!EnumDisplaySettingsW(adapter.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) mode = DEVMODEW{};
    current_ = makeDisplaySetting(mode);
}

DisplayBounds CDisplayInformation::getBounds()
{
    DisplayPosition at = current_->getPosition();
    DisplayResolution size = current_->getResolution();
    return {at.x, at.y, static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)};
}

} // namespace tavu::win32
