#pragma once
// The writer's standard filter for a creator, a disc and the disc's drive: a chain of the
// settings that need no hardware knowledge, the creator's own filter for the drive and
// disc type, and the drive's write capabilities for the disc type. The filter is built
// anew on every request; a change of the creator's filter is passed on to the listeners.
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IDiscImageCreator.h"
#include "options/COptionsFilterProvider_Impl.h"

namespace orbx {

class CInternalOptionsFilterProvider final : public COptionsFilterProvider_Impl {
public:
    CInternalOptionsFilterProvider() = default;

    // Null unless the creator's provider, a disc type, the drive and the disc are all known,
    // and null when the creator offers no filter.
    IOptionsFilter* GetOptionsFilter() override;                            // slot 3
    // The listener face: the creator's filter changed.
    void OnFilterChanged(IOptionsFilterProvider* provider) override;        // slot 5

    // Whether key Simulate may be 1 for this target, so that a simulated write records
    // nothing: false when the disc type has no test write, else what the filter allows (the
    // drive's capabilities and the erase rule alone when the creator offers no filter).
    bool AllowsSimulation();

    // Either may be null. Listens to the creator's provider for the disc's drive and type,
    // then tells its own listeners.
    void SetTarget(IDiscImageCreator* creator, ICDR* disc);

private:
    ~CInternalOptionsFilterProvider() override;

    IOptionsFilterProviderListener* listenerFace() { return this; }
    void dropTarget();

    Ref<IOptionsFilterProviderAndListener> creatorProvider_;
    Ref<IDiscImageCreator> creator_;
    Ref<ICDR> disc_;
    Ref<ICDWriter> drive_;
    std::int32_t discType_ = -1;
};

} // namespace orbx
