#pragma once
// Something a host hands the disc-image writer to keep for it; the library only stores and
// enumerates these objects and calls none of their operations.
#include "orbx/IInterface.h"

namespace orbx {

class IProjectOptimizer : public IInterface {
protected:
    ~IProjectOptimizer() = default;
};

} // namespace orbx
