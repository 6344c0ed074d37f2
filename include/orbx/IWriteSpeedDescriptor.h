#pragma once
// One write speed a drive offers for a disc type.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IWriteSpeedDescriptor : public IInterface {
public:
    virtual std::int32_t GetDiscTypeIndex() = 0;                             // slot 3
    // The kB/s over the 1x rate of the disc type's category.
    virtual double GetSpeedFactor() = 0;                                     // slot 4
    virtual double GetKBps() = 0;                                            // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6

protected:
    ~IWriteSpeedDescriptor() = default;
};

} // namespace orbx
