#include "drives/Dev_Yamaha4416.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "tavu/win32/sleep.h"

namespace {
constexpr int kIn = 0;
} // namespace

std::uint8_t Dev_Yamaha4416::readCdFlags() const { return 0x10; }

bool Dev_Yamaha4416::endDao(TrackList*)
{
    const bool testWrite = daoTestWriteFlag;
    DriveTrace("EndDAO testWriteFlag: %d\n", testWrite ? 1 : 0);
    tavu::win32::sleep(kEndSettleMs);
    if (testWrite) {
        tavu::win32::sleep(kTestWriteSettleMs);
        return true;
    }
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, 32, 0};
    for (std::uint32_t waited = 0;;) {
        std::memset(transferBuffer_, 0, 28);
        executeCdb(10, cdb, 32, kIn);
        tavu::win32::sleep(kDiscStatusPollMs);
        waited += kDiscStatusPollMs;
        if (transferBuffer_[2] != 0)
            return true;
        if (waited >= kDiscStatusLimitMs) {
            setError("The disc was still empty after %u ms of writing its lead-out", kDiscStatusLimitMs);
            lastStatus_ = 65535;
            return false;
        }
    }
}
