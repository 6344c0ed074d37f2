#pragma once
// One display output attached to the desktop: its name, its modes and the current one.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IArray;
class IDisplaySetting;

struct DisplayBounds {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

class IDisplayInformation : public virtual IBase {
public:
    virtual String getName() = 0;                           // slot 0
    // The current mode's position and size.
    virtual DisplayBounds getBounds() = 0;                  // slot 1
    virtual P<IDisplaySetting> getCurrentSetting() = 0;     // slot 2
    // The object's own array, not a copy.
    virtual P<IArray> getSettings() = 0;                    // slot 3
};

} // namespace tavu
