#pragma once
// The equalising filter's settings (10006). Its class has the destructor in slot 10 and
// IsAvailable in slot 11. The data travel as tavu::P by value, a layout of this library's own
// compiler: only library objects call slots 8 and 9.
#include "audio/CEqualizerData.h"
#include "orbx/IFilter.h"

#include "tavu/P.h"

namespace orbx {

class IEqualizerFilter : public IFilter {
public:
    // data may be null.
    virtual void SetEqualizerData(tavu::P<CEqualizerData> data) = 0;              // slot 8
    virtual tavu::P<CEqualizerData> GetEqualizerData() = 0;                       // slot 9

protected:
    ~IEqualizerFilter() = default;
};

} // namespace orbx
