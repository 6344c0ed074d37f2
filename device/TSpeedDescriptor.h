#pragma once
// One speed of a drive as reported for reading or for writing: its disc type, its rate in
// kB/s and the speed factor worked out from both. The two interfaces share their slots, so
// one template serves both.
#include "core/CInterface_Impl.h"
#include "device/SpeedFactor.h"

#include <cstdint>

namespace orbx {

template <class I, std::int32_t N> class TSpeedDescriptor final : public CInterface_Impl<I, N> {
public:
    TSpeedDescriptor(std::int32_t discType, std::int32_t kbps)
        : discType_(discType), kbps_(kbps), factor_(KBpsToSpeedFactor(kbps, discType)) {}

    std::int32_t GetDiscTypeIndex() override { return discType_; }           // slot 3
    double GetSpeedFactor() override { return factor_; }                     // slot 4
    double GetKBps() override { return kbps_; }                              // slot 5
    void DeletingDestructor(std::uint32_t flags) override                    // slot 6
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~TSpeedDescriptor();
    }

private:
    ~TSpeedDescriptor() override = default;

    std::int32_t discType_;
    double kbps_;
    double factor_;
};

} // namespace orbx
