#pragma once
// One formattable capacity of a random-access disc.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IRAAreaFormat : public IInterface {
public:
    virtual std::uint8_t GetKind() = 0;                                      // slot 3
    virtual std::uint8_t GetVariant() = 0;                                   // slot 4
    virtual std::uint64_t GetBlockCount() = 0;                               // slot 5
    virtual std::uint64_t GetBlockSize() = 0;                                // slot 6
    virtual std::uint64_t GetBlockingFactor() = 0;                           // slot 7
    virtual std::uint64_t GetFirstRangeStart() = 0;                          // slot 8
    // Start plus length: the first block after the range.
    virtual std::uint64_t GetFirstRangeEnd() = 0;                            // slot 9
    virtual std::uint64_t GetFirstRangeLength() = 0;                         // slot 10
    virtual std::uint64_t GetSecondRangeStart() = 0;                         // slot 11
    virtual std::uint64_t GetSecondRangeEnd() = 0;                           // slot 12
    virtual std::uint64_t GetSecondRangeLength() = 0;                        // slot 13
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 14

protected:
    ~IRAAreaFormat() = default;
};

} // namespace orbx
