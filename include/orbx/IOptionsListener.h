#pragma once
// What a host hears of an options object. The library implements none.
#include "orbx/IListener.h"

#include <cstdint>

namespace orbx {

class IOptions;

class IOptionsListener : public IListener {
public:
    // Before the value is stored: GetValue(key) still answers the previous value, and the
    // new one comes as value. Also called when the value does not change.
    virtual void OnValueChanging(IOptions* options, std::int32_t key, std::int32_t value) = 0;  // slot 5

protected:
    ~IOptionsListener() = default;
};

} // namespace orbx
