#pragma once
// The Plextor PX-W1210S: the generic SCSI MMC recorder with speeds up to 12x.
#include <cstdint>

#include "drives/Dev_Generic_CRD_BP4.h"

class Dev_Plextor_PX_W1210S : public Dev_Generic_CRD_BP4 {
public:
    using Dev_Generic_CRD_BP4::Dev_Generic_CRD_BP4;
    ~Dev_Plextor_PX_W1210S() override = default;

protected:
    const char* traceName() const override;
    const std::uint32_t* defaultSpeeds() const override;
};
