#pragma once
// The library's IReadSpeedDescriptor.
#include "core/CInterface_Impl.h"
#include "device/IReadSpeedDescriptor.h"
#include "device/SpeedFactor.h"

#include <cstdint>

namespace orbx {

class CReadSpeedDescriptor final
    : public CInterface_Impl<IReadSpeedDescriptor, iid::ReadSpeedDescriptor> {
public:
    CReadSpeedDescriptor(std::int32_t discType, std::int32_t kbps)
        : discType_(discType), kbps_(kbps), factor_(KBpsToSpeedFactor(discType, kbps)) {}

    std::int32_t GetDiscTypeIndex() override { return discType_; }           // slot 3
    double GetSpeedFactor() override { return factor_; }                     // slot 4
    double GetKBps() override { return kbps_; }                              // slot 5
    void DeletingDestructor(std::uint32_t flags) override                    // slot 6
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CReadSpeedDescriptor();
    }

private:
    ~CReadSpeedDescriptor() override = default;

    std::int32_t discType_;
    double kbps_;
    double factor_;
};

} // namespace orbx
