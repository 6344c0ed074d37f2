#pragma once
// The library's IReadSpeedDescriptor.
#include "orbx/IReadSpeedDescriptor.h"
#include "device/TSpeedDescriptor.h"

namespace orbx {

using CReadSpeedDescriptor = TSpeedDescriptor<IReadSpeedDescriptor, iid::ReadSpeedDescriptor>;

} // namespace orbx
