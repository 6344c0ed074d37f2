#pragma once
// The description of an equalising step: its equaliser data (null when made).
#include "audio/CEqualizerData.h"
#include "orbx/IFilterDesc.h"
#include "tavu/P.h"

#include <cstdint>

namespace orbx {

class IEqualizerFilterDesc : public IFilterDesc {
public:
    // data may be null.
    virtual void SetEqualizerData(tavu::P<CEqualizerData> data) = 0;         // slot 7
    virtual tavu::P<CEqualizerData> GetEqualizerData() = 0;                  // slot 8
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 9

protected:
    ~IEqualizerFilterDesc() = default;
};

} // namespace orbx
