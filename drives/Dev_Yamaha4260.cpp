#include "drives/Dev_Yamaha4260.h"

namespace {
constexpr int kNone = 2;
} // namespace

bool Dev_Yamaha4260::canLoadTray() { return true; }
bool Dev_Yamaha4260::canErase() { return true; }
bool Dev_Yamaha4260::canEraseQuick() { return false; }
bool Dev_Yamaha4260::eraseDisc() { return blankPolled(0, true); }
bool Dev_Yamaha4260::eraseQuick() { return blankPolled(6, false); }

bool Dev_Yamaha4260::eraseTrack()
{
    const std::uint8_t cdb[12] = {0xA1, 0x02, 0, 0, 0, 0x01};
    return executeCdb(12, cdb, 0, kNone) == 0;
}
