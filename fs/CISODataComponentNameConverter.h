#pragma once
// Names for a data project's entries that the chosen file systems accept, unique among all
// names made in one namespace. The converters are built over the manager that the host
// gave the project family.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IDataComponentNameConverter.h"
#include "orbx/IDataComponentNamespace.h"
#include "orbx/INameConverter.h"

namespace orbx {

class IManager;

// File-system flags that select no file system at all.
inline constexpr std::uint32_t kNoFilesystem = 0xFFFFFFFFu;

// The converter that names a namespace's entries for the flags: UDF first, then restricted
// Joliet, Joliet, Romeo, Level 2 and Level 1. Null without a manager; throws when memory
// runs out.
INameConverter* makeNamespaceConverter(std::uint32_t flags, IManager* manager);

class CISODataComponentNameConverter final
    : public CInterface_Impl<IDataComponentNameConverter, iid::DataComponentNameConverter> {
public:
    class CNamespace final : public CInterface_Impl<IDataComponentNamespace, iid::DataComponentNamespace> {
    public:
        explicit CNamespace(std::uint32_t flags);

        void Reserve(IString* name) override;                                 // slot 3
        IString* MakeName(IString* name, bool isFile) override;               // slot 4
        void DeletingDestructor(std::uint32_t flags) override;                // slot 5

    private:
        Ref<INameConverter> converter_;
        std::uint32_t key_ = 0;
    };

    explicit CISODataComponentNameConverter(std::uint32_t flags) : flags_(flags) {}

    IDataComponentNamespace* CreateNamespace() override;                      // slot 3
    IString* ConvertName(IString* name, bool isFile) override;                // slot 4
    void DeletingDestructor(std::uint32_t flags) override;                    // slot 5

private:
    const std::uint32_t flags_;
};

} // namespace orbx
