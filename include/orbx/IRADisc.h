#pragma once
// Both faces of a random-access area in one interface: the IDisc table first (interface
// numbers 166 and 169), the IRAArea table second (0, 137 and 167 give that one).
#include "orbx/IDisc.h"
#include "orbx/IRAArea.h"

namespace orbx {

class IRADisc : public IDisc, public IRAArea {
public:
    // One count and one query behind both tables.
    std::int32_t AddRef() override = 0;
    std::int32_t Release() override = 0;
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override = 0;
    // The three operations both tables carry are one.
    std::uint64_t GetRABlockSize() override = 0;
    std::uint64_t GetBlockingFactor() override = 0;
    std::uint64_t GetMaxTransferBlocks() override = 0;

protected:
    ~IRADisc() = default;
};

} // namespace orbx
