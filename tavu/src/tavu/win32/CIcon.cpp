#include "tavu/win32/CIcon.h"

#include <cstdlib>

namespace tavu::win32 {

CIcon::CIcon(HICON handle, bool owns) : handle_(handle), owns_(owns) {}

CIcon::~CIcon()
{
    if (owns_ && handle_) DestroyIcon(handle_);
}

IconSize CIcon::getSize()
{
    ICONINFO info{};
    IconSize size{0, 0};
    if (!GetIconInfo(handle_, &info)) return size;
    BITMAP bitmap{};
    if (!info.hbmColor) {
        if (GetObjectW(info.hbmMask, sizeof bitmap, &bitmap))
            size = {std::abs(bitmap.bmWidth), std::abs(bitmap.bmHeight) / 2};
    } else if (GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        size = {std::abs(bitmap.bmWidth), std::abs(bitmap.bmHeight)};
    }
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return size;
}

} // namespace tavu::win32
