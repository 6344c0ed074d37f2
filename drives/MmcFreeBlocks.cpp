#include "drives/MmcFreeBlocks.h"

#include "drives/MsfAddress.h"
#include "drives/ScsiDevice.h"

std::int32_t MmcFreeBlocks(ScsiDevice& device)
{
    constexpr std::uint32_t kDiscInfoBytes = 32;
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, kDiscInfoBytes, 0};
    if (device.executeCdb(10, cdb, kDiscInfoBytes, 0) != 0)
        return 0;
    const std::uint8_t* info = device.getTransferBuffer();
    const std::uint8_t status = info[2] & 3;
    if (status != 0 && status != 1)
        return 0;
    const std::int32_t leadOut = MsfToLba(Msf(info[21], info[22], info[23]));
    // The next address's own command reuses the transfer buffer: the lead-out is read first.
    const std::int32_t next = device.getNextWritableAddress(0, 0, 0, 0);
    return next < 0 ? 0 : leadOut - next;
}
