#pragma once
// The description of a normalising step: its target level (89.0 when made).
#include "orbx/IFilterDesc.h"

#include <cstdint>

namespace orbx {

class INormalizeFilterDesc : public IFilterDesc {
public:
    virtual void SetTargetLevel(double level) = 0;                           // slot 7
    virtual double GetTargetLevel() = 0;                                     // slot 8
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 9

protected:
    ~INormalizeFilterDesc() = default;
};

} // namespace orbx
