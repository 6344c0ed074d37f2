#pragma once
// Which command set a drive gets: the drive-class index, from the registry value "Device"
// under HKLM "SOFTWARE\Vortanix\DRIVER1\<identification text>" when there is one, else from
// the ordered identification tests over the INQUIRY text.
#include <cstdint>
#include <string>

class ScsiBaseDevice;

// 1 to 73 name a class, 999 none. Cuts the blanks at the end of the product in the device's
// INQUIRY reply and, while the device's logging flag is set, writes the text to
// "devicelist_cdr.txt" in the current folder.
std::int16_t IdentifyDriveClass(ScsiBaseDevice& device);
// The class name of an index: "" for -1, "DEFAULTDRV" for indices without a name of their own
// and every value outside -1 to 73.
const char* DriveClassName(std::int32_t index);
// The drive's key under HKLM, "SOFTWARE\Vortanix\DRIVER1\" and the identification text with
// every backslash made "_", so that the drive's text never names a deeper key.
std::string DriveRegistryKeyPath(const char* identification);
