#include "device/DeviceConversions.h"

#include "tavu/win32/sleep.h"

void LbaToMsfParts(std::int32_t lba, std::uint8_t* m, std::uint8_t* s, std::uint8_t* f)
{
    const std::int32_t v = lba + 150;
    *m = std::uint8_t(v / 4500);
    *s = std::uint8_t(v % 4500 / 75);
    *f = std::uint8_t(v % 75);
}

std::uint8_t BcdToBin(std::uint8_t bcd) { return std::uint8_t((bcd >> 4) * 10 + (bcd & 0x0F)); }

std::uint8_t BinToBcd(std::uint8_t value) { return std::uint8_t(value / 10 * 16 + value % 10); }

std::int32_t BcdMsfToLba(std::uint8_t m, std::uint8_t s, std::uint8_t f)
{
    return MsfToLba(BcdToBin(m), BcdToBin(s), BcdToBin(f));
}

std::int32_t MsfToLba(std::uint8_t m, std::uint8_t s, std::uint8_t f) { return (m * 60 + s - 2) * 75 + f; }

void SleepSeconds(std::uint32_t seconds) { tavu::win32::sleep(seconds * 1000); }
