#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

struct IconSize {
    std::int32_t width;
    std::int32_t height;
};

// A loaded icon.
class IIcon : public virtual IBase {
public:
    virtual IconSize getSize() = 0;  // slot 0
};

} // namespace tavu
