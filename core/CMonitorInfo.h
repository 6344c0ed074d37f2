#pragma once
// The monitors of the desktop in the order Windows enumerates them, collected once per object
// on the first query. Indexes run from 0 to the count minus 1 and are not checked.
#include <cstdint>
#include <vector>

struct MonitorRecord {
    std::int32_t x;       // left of the monitor in virtual-screen coordinates
    std::int32_t y;       // top
    std::int32_t width;
    std::int32_t height;
    std::int32_t bitsPerPixel;  // the whole screen's: every monitor shows the same
};

class CMonitorInfo {
public:
    std::int32_t GetMonitorCount();
    void GetMonitorRect(std::int32_t index, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                        std::int32_t* height);
    std::int32_t GetBitsPerPixel(std::int32_t index);

private:
    void collect();
    static int __stdcall CollectMonitor(void* monitor, void* dc, void* rect, std::intptr_t self);

    std::vector<MonitorRecord> monitors_;
    bool collected_ = false;
    bool outOfMemory_ = false;
};
