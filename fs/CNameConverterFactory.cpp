#include "fs/CNameConverterFactory.h"

#include "core/ErrorBoundary.h"
#include "fs/CISONullNameConverter.h"
#include "fs/CUDFNameConverter.h"

namespace orbx {

INameConverter* makeNameConverter(NameConverterKind kind, IManager* manager)
{
    switch (kind) {
    case NameConverterKind::Level1: return new CISOLevel1NameConverter(manager);
    case NameConverterKind::Level2: return new CISOLevel2NameConverter(manager);
    case NameConverterKind::Romeo: return new CISORomeoNameConverter(manager);
    case NameConverterKind::Joliet: return new CISOJolietNameConverter(manager, false);
    case NameConverterKind::JolietRestricted: return new CISOJolietNameConverter(manager, true);
    case NameConverterKind::UDFRestricted: return new CUDFNameConverter(manager);
    case NameConverterKind::Null: return new CISONullNameConverter(manager);
    }
    return nullptr;
}

INameConverter* CNameConverterFactory::CreateNameConverter()
{
    return guarded<INameConverter*>(nullptr, [&] { return makeNameConverter(kind_, manager_.get()); });
}

void CNameConverterFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CNameConverterFactory();
}

} // namespace orbx
