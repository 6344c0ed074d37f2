#pragma once
// The map a host gets of a volume directory's children by name (and of whatever else the
// library hands out by text).
#include "core/CInterface_Impl.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IStringToInterfaceMap.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orbx {

class CStringToInterfaceMap_Impl final : public CInterface_Impl<IStringToInterfaceMap, iid::StringToInterfaceMap> {
public:
    CStringToInterfaceMap_Impl() = default;

    void Set(IString* key, IInterface* value) override;                           // slot 3
    IInterface* Get(IString* key, std::int32_t interfaceNumber) override;        // slot 4
    void DeletingDestructor(std::uint32_t flags) override;                        // slot 5

    // The keys' texts in the map's order.
    std::vector<std::u16string> GetKeyTexts() const;

private:
    ~CStringToInterfaceMap_Impl() override = default;

    // Unit by unit as unsigned 16-bit numbers, a prefix first: the order does not depend on
    // the signedness of wchar_t or on any locale.
    struct UnitOrder {
        bool operator()(std::u16string_view a, std::u16string_view b) const { return a < b; }
    };
    struct Entry {
        Ref<IString> key;  // its text is the map key's storage
        Ref<IInterface> value;
    };
    static std::u16string_view textOf(IString* key);

    std::map<std::u16string_view, Entry, UnitOrder> entries_;
};

} // namespace orbx
