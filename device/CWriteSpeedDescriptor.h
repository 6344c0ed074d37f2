#pragma once
// The library's IWriteSpeedDescriptor.
#include "core/CInterface_Impl.h"
#include "device/IWriteSpeedDescriptor.h"
#include "device/SpeedFactor.h"

#include <cstdint>

namespace orbx {

class CWriteSpeedDescriptor final
    : public CInterface_Impl<IWriteSpeedDescriptor, iid::WriteSpeedDescriptor> {
public:
    CWriteSpeedDescriptor(std::int32_t discType, std::int32_t kbps)
        : discType_(discType), kbps_(kbps), factor_(KBpsToSpeedFactor(discType, kbps)) {}

    std::int32_t GetDiscTypeIndex() override { return discType_; }           // slot 3
    double GetSpeedFactor() override { return factor_; }                     // slot 4
    double GetKBps() override { return kbps_; }                              // slot 5
    void DeletingDestructor(std::uint32_t flags) override                    // slot 6
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CWriteSpeedDescriptor();
    }

private:
    ~CWriteSpeedDescriptor() override = default;

    std::int32_t discType_;
    double kbps_;
    double factor_;
};

} // namespace orbx
