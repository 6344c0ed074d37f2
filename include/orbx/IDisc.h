#pragma once
// The disc face of a random-access area: speeds, block geometry, access modes and the area
// itself. Block counts and sizes are in blocks of GetRABlockSize bytes, speeds in kB/s.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IRAArea;

// Access modes of SupportsModes and Open.
namespace ra_mode {
inline constexpr std::uint32_t kWrite = 1, kRead = 2, kVerify = 4, kWriteAndVerify = 8;
} // namespace ra_mode

class IDisc : public IInterface {
public:
    virtual double GetReadSpeed() = 0;                                       // slot 3
    virtual double GetWriteSpeed() = 0;                                      // slot 4
    virtual double GetMaxReadSpeed() = 0;                                    // slot 5
    virtual double GetMaxWriteSpeed() = 0;                                   // slot 6
    // Truncated toward zero; a later refresh of the track state lowers it to the drive's maximum.
    virtual void SetWriteSpeed(double kbps) = 0;                             // slot 7
    virtual void SetReadSpeed(double kbps) = 0;                              // slot 8
    // Write-speed descriptors (one reference for the caller); null when the disc changed.
    virtual IEnum* EnumWriteSpeeds() = 0;                                    // slot 9
    virtual std::uint64_t GetRABlockSize() = 0;                              // slot 10
    virtual std::uint64_t GetBlockingFactor() = 0;                           // slot 11
    virtual std::uint64_t GetMaxTransferBlocks() = 0;                        // slot 12
    // True when every mode bit asked for is allowed; 0 always is.
    virtual bool SupportsModes(std::uint32_t modes) = 0;                     // slot 13
    // Prepares the drive and takes its exclusive access once more than it gives back; Close
    // gives that one back.
    virtual bool Open(std::uint32_t modes) = 0;                              // slot 14
    // This area's other face, counted; the address is not used.
    virtual IRAArea* GetArea(std::uint64_t address) = 0;                     // slot 15
    virtual bool Close() = 0;                                                // slot 16

protected:
    ~IDisc() = default;
};

} // namespace orbx
