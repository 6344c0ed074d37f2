#pragma once
// The options object: values by key in ascending signed order, and listener entries in
// order of registration (the same listener may stand in several). No lock.
#include "core/CInterface_Impl.h"
#include "orbx/IConstInt32.h"
#include "orbx/IOptions.h"

#include <map>
#include <vector>

namespace orbx {

class COptions_Impl final : public CInterface_Impl<IOptions, iid::Options> {
public:
    // One key of EnumKeys.
    class CConstInt32 final : public CInterface_Impl<IConstInt32, iid::ConstInt32> {
    public:
        explicit CConstInt32(std::int32_t value) : value_(value) {}
        std::int32_t GetValue() override;                                   // slot 3
        void DeletingDestructor(std::uint32_t flags) override;              // slot 4

    private:
        ~CConstInt32() override = default;
        const std::int32_t value_;
    };

    COptions_Impl() = default;

    // Without memory for the value the listeners have been told and nothing is stored (-120).
    void SetValue(std::int32_t key, std::int32_t value) override;           // slot 3
    std::int32_t GetValue(std::int32_t key) override;                        // slot 4
    bool HasValue(std::int32_t key) override;                                // slot 5
    IEnum* EnumKeys() override;                                              // slot 6
    IOptions* Clone() override;                                              // slot 7
    // Without memory for the entry, nothing is registered (-120).
    void AddListener(IOptionsListener* listener) override;                   // slot 8
    void AddOwnedListener(IOptionsListener* listener) override;              // slot 9
    void RemoveListener(IOptionsListener* listener) override;                // slot 10
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 11

private:
    struct Entry {
        IOptionsListener* listener;
        bool owned;  // holds one reference
    };

    ~COptions_Impl() override;

    void add(IOptionsListener* listener, bool owned);

    std::map<std::int32_t, std::int32_t> values_;
    std::vector<Entry> listeners_;
};

} // namespace orbx
