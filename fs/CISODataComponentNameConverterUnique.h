#pragma once
#include "core/CInterface_Impl.h"
#include "orbx/IDataComponentNameConverter.h"

namespace orbx {

// Short names from a hash of the long name, without memory of earlier names.
class CISODataComponentNameConverterUnique final
    : public CInterface_Impl<IDataComponentNameConverter, iid::DataComponentNameConverter> {
public:
    explicit CISODataComponentNameConverterUnique(std::uint32_t flags) : flags_(flags) {}

    IDataComponentNamespace* CreateNamespace() override { return nullptr; }   // slot 3
    IString* ConvertName(IString* name, bool isFile) override;                // slot 4
    void DeletingDestructor(std::uint32_t flags) override;                    // slot 5

private:
    const std::uint32_t flags_;
};

} // namespace orbx
