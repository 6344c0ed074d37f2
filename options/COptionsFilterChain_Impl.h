#pragma once
// The filters of several parties answering as one filter. It has no lock and is used from
// one thread at a time.
#include "core/CInterface_Impl.h"
#include "orbx/IOptionsFilterChain.h"

#include <vector>

namespace orbx {

class COptionsFilterChain_Impl final : public CInterface_Impl<IOptionsFilterChain, iid::OptionsFilterChain> {
public:
    COptionsFilterChain_Impl() = default;

    // Answers 0, 87 and 101, all with the same pointer.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    bool IsValid(std::int32_t key, std::int32_t value) override;            // slot 3
    bool Correct(std::int32_t key, std::int32_t value, std::int32_t* out) override;  // slot 4
    bool GetDefault(std::int32_t key, std::int32_t* out) override;          // slot 5
    std::int32_t GetKeyCount() override;                                    // slot 6
    std::int32_t GetKeyAt(std::int32_t index) override;                     // slot 7
    // Without memory for the member or the key set, the filter is not added (-120), and the
    // chain, which would allow what that filter forbids, agrees on nothing from then on:
    // IsValid, Correct and GetDefault answer false.
    void AddFilter(IOptionsFilter* filter) override;                        // slot 8
    void RemoveFilter(IOptionsFilter* filter) override;                     // slot 9
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 10

private:
    ~COptionsFilterChain_Impl() override;

    // Runs value through every member in order, each correcting the result of the one
    // before; false when one refuses.
    bool throughAll(std::int32_t key, std::int32_t& value);
    // The union of the members' keys, taken now: members that change their keys later are
    // seen only at the next AddFilter or RemoveFilter.
    std::vector<std::int32_t> collectKeys() const;

    std::vector<std::int32_t> keys_;  // ascending, no duplicates
    std::vector<IOptionsFilter*> members_;  // one reference each, in order of addition
    bool incomplete_ = false;  // a filter could not be added
};

} // namespace orbx
