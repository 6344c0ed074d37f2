#pragma once
// The Sanyo R800: the generic SCSI MMC recorder that takes its speed before the write parameters
// page, reports its next writable address 75 blocks late, sets its speed through the write
// parameters and does not erase.
#include <cstdint>

#include "drives/Dev_Generic_CRD_BP4.h"

class Dev_SanyoR800 : public Dev_Generic_CRD_BP4 {
public:
    using Dev_Generic_CRD_BP4::Dev_Generic_CRD_BP4;
    ~Dev_SanyoR800() override = default;

    bool setSpeed(std::uint32_t speed) override;                         // slot 22: the base's
    // SET CD SPEED of the normalized factor, then page 05; the page's status.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: false
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52: not supported
    bool eraseQuick() override;                                          // slot 53: not supported
    // The drive's next writable address less 75 when it is not 0; -1 when refused.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58

protected:
    const char* traceName() const override;
    const std::uint32_t* defaultSpeeds() const override;
};
