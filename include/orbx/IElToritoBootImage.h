#pragma once
// The El Torito settings of a bootable volume: platform id (0 x86, 1 PowerPC, 2 Mac, 0xEF
// EFI), emulation (0 none, 1 to 3 the floppies, 4 hard disk), load segment, the count of
// 512-byte sectors loaded at boot and the catalog's ID string.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IElToritoBootImage : public IInterface {
public:
    // With a reference, or null.
    virtual IString* GetIdString() = 0;                                      // slot 3
    virtual std::uint32_t GetEmulation() = 0;                                // slot 4
    virtual std::uint32_t GetPlatform() = 0;                                 // slot 5
    virtual std::uint32_t GetLoadSegment() = 0;                              // slot 6
    virtual std::uint32_t GetSectorCount() = 0;                              // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IElToritoBootImage() = default;
};

} // namespace orbx
