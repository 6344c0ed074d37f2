#include "device/CWScsiBaseDevice.h"

#include <cstring>

bool CWScsiBaseDevice::inquiry()
{
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, sizeof inquiryData_, 0};
    if (executeCdb(6, cdb, sizeof inquiryData_, 0) != 0)
        return false;
    std::memcpy(inquiryData_, transferBuffer_, sizeof inquiryData_);
    inquiryData_[36] = 0;
    driveClass_ = kUnknownDriveClass;
    const std::uint8_t type = inquiryData_[0] & 0x1F;
    if (type == 4 || type == 5) {
        inquiryData_[32] = 0;
        int last = 31;
        while (last >= 16 && inquiryData_[last] == ' ')
            --last;
        inquiryData_[last + 1] = 0;
    }
    return true;
}
