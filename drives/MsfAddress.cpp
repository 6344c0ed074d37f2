#include "drives/MsfAddress.h"

std::int32_t MsfToLba(const Msf& msf) { return (msf.m * 60 + msf.s - 2) * 75 + msf.f; }

std::int32_t MsfToBlocks(const Msf& msf) { return (msf.m * 60 + msf.s) * 75 + msf.f; }

Msf FramesToMsf(std::int32_t x)
{
    const std::int32_t m = x / 4500;
    const std::int32_t s = x / 75 - 60 * m;
    const std::int32_t f = x - 75 * (x / 75);
    return Msf(std::uint8_t(m), std::uint8_t(s), std::uint8_t(f));
}

Msf LbaToMsf(std::int32_t lba) { return FramesToMsf(lba + 150); }
