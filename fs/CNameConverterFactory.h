#pragma once
// The factory of one kind of name converter over a manager. The ISO file-system object
// hands out one per kind; every converter it makes is independent of the others.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/INameConverterFactory.h"

namespace orbx {


enum class NameConverterKind { Level1, Level2, Romeo, Joliet, JolietRestricted, UDFRestricted, Null };

// A new converter of the kind with one reference; throws when memory runs out.
INameConverter* makeNameConverter(NameConverterKind kind, IManager* manager);

class CNameConverterFactory final : public CInterface_Impl<INameConverterFactory, iid::NameConverterFactory> {
public:
    CNameConverterFactory(IManager* manager, NameConverterKind kind) : manager_(manager), kind_(kind) {}

    INameConverter* CreateNameConverter() override;                           // slot 3
    void DeletingDestructor(std::uint32_t flags) override;                    // slot 4

    NameConverterKind kind() const { return kind_; }

private:
    Ref<IManager> manager_;
    const NameConverterKind kind_;
};

} // namespace orbx
