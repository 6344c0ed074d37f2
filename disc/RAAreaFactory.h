#pragma once
// Making the random-access area of one track of the disc in a drive.
#include <cstdint>

namespace orbx {

class ICDInfo;
class IDriverContextGuard;
class IRADisc;
class IStatusDevice;

// The area with one reference. It references guard, discInfo (may be null: the area then
// counts the disc as changed) and statusDevice (never null), reads what the media driver of
// discType allows and the track's state. trackNumber goes to the media operations as it is;
// sessionNumber counts from 1. Null only when memory runs out.
IRADisc* CreateRAArea(IDriverContextGuard* guard, ICDInfo* discInfo, std::int32_t discType,
                      std::int32_t sessionNumber, std::int32_t trackNumber, IStatusDevice* statusDevice);

} // namespace orbx
