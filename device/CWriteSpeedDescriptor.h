#pragma once
// The library's IWriteSpeedDescriptor.
#include "orbx/IWriteSpeedDescriptor.h"
#include "device/TSpeedDescriptor.h"

namespace orbx {

using CWriteSpeedDescriptor = TSpeedDescriptor<IWriteSpeedDescriptor, iid::WriteSpeedDescriptor>;

} // namespace orbx
