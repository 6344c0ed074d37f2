#pragma once
// The library's IReadSpeedDescriptor.
#include "device/IReadSpeedDescriptor.h"
#include "device/TSpeedDescriptor.h"

namespace orbx {

using CReadSpeedDescriptor = TSpeedDescriptor<IReadSpeedDescriptor, iid::ReadSpeedDescriptor>;

} // namespace orbx
