#include "core/CMonitorInfo.h"

#include "core/Win32.h"

#include <new>

void CMonitorInfo::collect()
{
    if (collected_)
        return;
    monitors_.clear();
    outOfMemory_ = false;
    EnumDisplayMonitors(nullptr, nullptr, reinterpret_cast<MONITORENUMPROC>(&CMonitorInfo::CollectMonitor),
                        reinterpret_cast<LPARAM>(this));
    collected_ = true;
    // Thrown here, not inside the callback: no exception crosses the system's frames.
    if (outOfMemory_)
        throw std::bad_alloc();
}

int __stdcall CMonitorInfo::CollectMonitor(void*, void*, void* rect, std::intptr_t self)
{
    const RECT& r = *static_cast<const RECT*>(rect);
    HDC screen = GetDC(nullptr);
    const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    auto* info = reinterpret_cast<CMonitorInfo*>(self);
    try {
        info->monitors_.push_back(MonitorRecord{r.left, r.top, r.right - r.left, r.bottom - r.top, bits});
    } catch (const std::bad_alloc&) {
        info->outOfMemory_ = true;
        return FALSE;
    }
    return TRUE;
}

std::int32_t CMonitorInfo::GetMonitorCount()
{
    collect();
    return static_cast<std::int32_t>(monitors_.size());
}

void CMonitorInfo::GetMonitorRect(std::int32_t index, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                                  std::int32_t* height)
{
    collect();
    const MonitorRecord& m = monitors_[std::size_t(index)];
    *x = m.x;
    *y = m.y;
    *width = m.width;
    *height = m.height;
}

std::int32_t CMonitorInfo::GetBitsPerPixel(std::int32_t index)
{
    collect();
    return monitors_[std::size_t(index)].bitsPerPixel;
}
