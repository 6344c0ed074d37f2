#pragma once
// An object that caches what it read from discs, keyed by drive address.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDiscCache : public IInterface {
public:
    // Forgets what is cached for that drive address.
    virtual void Clear(std::int32_t hostAdapter, std::int32_t target, std::int32_t lun) = 0;  // slot 3

protected:
    ~IDiscCache() = default;
};

} // namespace orbx
