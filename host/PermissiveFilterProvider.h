#pragma once
// The option-filter provider of ImageFileCreator: a finished filter of the library's own
// builder with no rules, so that the writer's chain keeps the library's general and drive
// rules and lets the user's options through. Its filter never changes.
#include "project/IOptionsFilterProviderAndListener.h"

#include <cstdint>
#include <vector>

namespace host {

class OrbxLibrary;

class PermissiveFilterProvider final : public orbx::IOptionsFilterProviderAndListener {
public:
    explicit PermissiveFilterProvider(const OrbxLibrary& library) : library_(library) {}

    std::int32_t AddRef() override { return ++count_; }
    std::int32_t Release() override;
    // 0, 154 and 156 give the provider face, 155 the listener face.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    orbx::IOptionsFilter* GetOptionsFilter() override;
    void AddListener(orbx::IOptionsFilterProviderListener* listener) override;
    void AddOwnedListener(orbx::IOptionsFilterProviderListener* listener) override;
    void RemoveListener(orbx::IOptionsFilterProviderListener* listener) override;
    void NotifyFilterChanged() override;
    void DeletingDestructor(std::uint32_t flags) override;

    bool OnAttached(orbx::IInterface* source) override;
    void OnDetached(orbx::IInterface* source) override;
    void OnFilterChanged(orbx::IOptionsFilterProvider* provider) override;

private:
    ~PermissiveFilterProvider();

    struct Entry {
        orbx::IOptionsFilterProviderListener* listener;
        bool owned;
    };

    const OrbxLibrary& library_;
    std::int32_t count_ = 1;
    std::vector<Entry> listeners_;
};

} // namespace host
