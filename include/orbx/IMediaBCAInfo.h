#pragma once
// The burst cutting area of a medium, and whether it marks the medium.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IMediaBCAInfo : public IInterface {
public:
    virtual std::int32_t GetDiscType() = 0;                                 // slot 3
    virtual bool IsMarkedMedium() = 0;                                      // slot 4
    // The BCA bytes a mark is told by; 0 for every medium but a BD.
    virtual std::uint8_t GetBCAByte2Low() = 0;                              // slot 5
    virtual std::uint8_t GetBCAByte3() = 0;                                 // slot 6
    virtual std::uint8_t GetBCAByte7() = 0;                                 // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;               // slot 8

protected:
    ~IMediaBCAInfo() = default;
};

} // namespace orbx
