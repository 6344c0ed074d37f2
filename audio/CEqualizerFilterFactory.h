#pragma once
// The equalising descriptions' factory: "Equalizer", "audio.filter.equalizer".
#include "audio/CFilterDescFactory.h"

namespace orbx {

class CEqualizerFilterFactory final : public CFilterDescFactory {
public:
    // Throws std::bad_alloc without a manager or when its texts cannot be made.
    explicit CEqualizerFilterFactory(IManager* manager) : CFilterDescFactory(manager, "Equalizer", "audio.filter.equalizer") {}

    // A new description holding this factory and its type id; null without memory.
    IInterface* Create() override;                                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 6

private:
    ~CEqualizerFilterFactory() = default;
};

} // namespace orbx
