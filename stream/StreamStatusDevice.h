#pragma once
// The status device that a stream keeps: the given one with a reference added, or the
// library's default one (which comes with a reference) when none is given. Null when
// neither exists; reporting then still records the last error.
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

namespace orbx {

inline Ref<IStatusDevice> holdStatusDevice(IStatusDevice* given)
{
    return given ? Ref<IStatusDevice>(given) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
}

} // namespace orbx
