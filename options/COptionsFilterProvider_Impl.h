#pragma once
// The base of the option-filter providers: the listener list with its recursive lock and
// the notifications. It answers a null filter and ignores what it hears as a listener;
// subclasses build the filter and pass changes on.
#include "core/CInterface_Impl.h"
#include "orbx/IOptionsFilterProviderAndListener.h"

#include <mutex>
#include <vector>

namespace orbx {

class COptionsFilterProvider_Impl
    : public CInterface_Impl<IOptionsFilterProviderAndListener, iid::OptionsFilterProviderAndListener,
                             IOptionsFilterProvider> {
public:
    COptionsFilterProvider_Impl() = default;

    // On either face: 0, 154 and 156 give the provider face and 155 the listener face.
    // Any other number answers false and leaves out as it was.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // The provider face.
    IOptionsFilter* GetOptionsFilter() override;                            // slot 3
    // Without memory for the entry, nothing is registered (-120).
    void AddListener(IOptionsFilterProviderListener* listener) override;    // slot 4
    void AddOwnedListener(IOptionsFilterProviderListener* listener) override;  // slot 5
    void RemoveListener(IOptionsFilterProviderListener* listener) override;  // slot 6
    void NotifyFilterChanged() override;                                    // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 8

    // The listener face.
    bool OnAttached(IInterface* source) override;                           // slot 3
    void OnDetached(IInterface* source) override;                           // slot 4
    void OnFilterChanged(IOptionsFilterProvider* provider) override;        // slot 5

protected:
    ~COptionsFilterProvider_Impl() override;

    IOptionsFilterProvider* providerFace() { return this; }

private:
    struct Entry {
        IOptionsFilterProviderListener* listener;
        bool owned;  // holds one reference
    };

    void add(IOptionsFilterProviderListener* listener, bool owned);

    std::recursive_mutex lock_;  // the list and the notifications
    std::vector<Entry> listeners_;  // in order of registration
};

} // namespace orbx
