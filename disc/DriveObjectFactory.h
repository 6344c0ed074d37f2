#pragma once
// Making the drive object of a drive that the device enumeration found.
#include <cstdint>
#include <string>

class TiXmlElement;
struct DriverContext;
struct MediaDriver;

namespace orbx {

class ICDWriter;
class IManager;
class IStatusDeviceManager;

// The drive object's writer face with one reference. It keeps a copy of driver, takes over
// context (open, bound to nothing yet) and references manager and statusDevices. Null only
// when memory runs out; the context is then closed.
ICDWriter* CreateDriveObject(IManager* manager, IStatusDeviceManager* statusDevices, const MediaDriver* driver,
                             DriverContext* context, TiXmlElement* identification, std::string name);

} // namespace orbx
