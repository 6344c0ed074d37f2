#pragma once
// One party's current option filter (the drive's, a creator's), and the listeners that
// hear when it changes. The list and the notifications are guarded by a recursive lock,
// so a listener may call back into the provider from the notifying thread.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IOptionsFilter;
class IOptionsFilterProviderListener;

class IOptionsFilterProvider : public IInterface {
public:
    // The current filter with a reference for the caller, or null.
    virtual IOptionsFilter* GetOptionsFilter() = 0;                          // slot 3
    // Registers without taking a reference, then calls OnAttached(provider).
    virtual void AddListener(IOptionsFilterProviderListener* listener) = 0;  // slot 4
    // Registers with a reference of its own, then calls OnAttached(provider).
    virtual void AddOwnedListener(IOptionsFilterProviderListener* listener) = 0;  // slot 5
    // Removes the listener's first owned entry, or when it has none its first unowned one:
    // OnDetached(provider), then the reference of an owned entry is dropped.
    virtual void RemoveListener(IOptionsFilterProviderListener* listener) = 0;  // slot 6
    // OnFilterChanged(provider) on every entry in registration order.
    virtual void NotifyFilterChanged() = 0;                                  // slot 7
    // Detaches the remaining entries in registration order.
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IOptionsFilterProvider() = default;
};

} // namespace orbx
