#pragma once
// The normalising descriptions' factory: "Normalizes volume", "audio.filter.normalize".
#include "audio/CFilterDescFactory.h"

namespace orbx {

class CNormalizeFilterFactory final : public CFilterDescFactory {
public:
    // Throws std::bad_alloc without a manager or when its texts cannot be made.
    explicit CNormalizeFilterFactory(IManager* manager) : CFilterDescFactory(manager, "Normalizes volume", "audio.filter.normalize") {}

    // A new description holding this factory and its type id; null without memory.
    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CNormalizeFilterFactory() = default;
};

} // namespace orbx
