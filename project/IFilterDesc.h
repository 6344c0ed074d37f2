#pragma once
// An audio filter descriptor (normalise, equalise). Segments hold it as an opaque
// reference; the audio layer gives it its operations.
#include "core/IInterface.h"

namespace orbx {

class IFilterDesc : public IInterface {
protected:
    ~IFilterDesc() = default;
};

} // namespace orbx
