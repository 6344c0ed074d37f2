#pragma once
// A filter of one rule per key, the keys in ascending signed order. The library fills it
// through SetFilter; a host builds one through IBuildOptionsFilter.
#include "core/CInterface_Impl.h"
#include "options/COptionFilter.h"
#include "orbx/IOptionsFilter.h"

#include <memory>
#include <utility>
#include <vector>

namespace orbx {

// The table of a plain filter: IOptionsFilter's slots, then the destructor.
class IOptionsFilterObject : public IOptionsFilter {
public:
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IOptionsFilterObject() = default;
};

class COptionsFilter_Impl final : public CInterface_Impl<IOptionsFilterObject, iid::OptionsFilter> {
public:
    COptionsFilter_Impl() = default;

    bool IsValid(std::int32_t key, std::int32_t value) override;            // slot 3
    bool Correct(std::int32_t key, std::int32_t value, std::int32_t* out) override;  // slot 4
    bool GetDefault(std::int32_t key, std::int32_t* out) override;          // slot 5
    std::int32_t GetKeyCount() override;                                    // slot 6
    std::int32_t GetKeyAt(std::int32_t index) override;                     // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 8

    // Replaces the key's rule by a clone of rule. A null rule leaves the key listed without
    // a rule: it then allows every value, has no default, and counts in GetKeyCount.
    // Throws std::bad_alloc, the filter unchanged.
    void SetFilter(std::int32_t key, const COptionFilter* rule);

private:
    ~COptionsFilter_Impl() override = default;

    // The key's rule; null when the key has none or is not listed.
    const COptionFilter* ruleOf(std::int32_t key) const;

    std::vector<std::pair<std::int32_t, std::unique_ptr<COptionFilter>>> rules_;
};

} // namespace orbx
