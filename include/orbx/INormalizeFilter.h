#pragma once
// The normalising filter's settings (10005). Its class has the destructor in slot 10 and
// IsAvailable in slot 11.
#include "orbx/IFilter.h"

namespace orbx {

class INormalizeFilter : public IFilter {
public:
    virtual void SetTargetLevel(double level) = 0;                                // slot 8
    virtual double GetTargetLevel() = 0;                                          // slot 9

protected:
    ~INormalizeFilter() = default;
};

} // namespace orbx
