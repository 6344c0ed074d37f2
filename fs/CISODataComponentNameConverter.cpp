/*
 * Turns file-system flags into one name converter and makes names through namespaces that hold it.
 * CreateNamespace builds a CNamespace, whose constructor picks the converter; Reserve and MakeName
 * then go through that converter, so the names of one namespace can avoid each other. ConvertName
 * is the short way: it makes a namespace, asks it for a single name and drops it.
 */
#include "fs/CISODataComponentNameConverter.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "fs/CUDFNameConverter.h"
#include "core/ProjectManager.h"

#include <cwchar>

namespace orbx {

namespace {
constexpr std::uint32_t kAnyUdf = 0x1F80, kJoliet = 0x08, kJolietRestricted = 0x10, kRomeo = 0x04, kLevel2 = 0x02;
}

INameConverter* makeNamespaceConverter(std::uint32_t flags, IManager* manager)
{
    if (!manager)
        return nullptr;
    if (flags & kAnyUdf)
        return new CUDFNameConverter(manager);
    // The restricted bit counts only together with plain Joliet: 0x18 gives the restricted
    // converter and 0x08 the plain one, while 0x10 alone falls through to Level 1.
    if ((flags & (kJoliet | kJolietRestricted)) == (kJoliet | kJolietRestricted))
        return new CISOJolietNameConverter(manager, true);
    if (flags & kJoliet)
        return new CISOJolietNameConverter(manager, false);
    if (flags & kRomeo)
        return new CISORomeoNameConverter(manager);
    if (flags & kLevel2)
        return new CISOLevel2NameConverter(manager);
    return new CISOLevel1NameConverter(manager);
}

CISODataComponentNameConverter::CNamespace::CNamespace(std::uint32_t flags)
    : converter_(Ref<INameConverter>::adopt(makeNamespaceConverter(flags, ProjectManager())))
{
}

void CISODataComponentNameConverter::CNamespace::Reserve(IString* name)
{
    if (converter_)
        converter_->ReserveName(name);
}

IString* CISODataComponentNameConverter::CNamespace::MakeName(IString* name, bool isFile)
{
    if (!converter_)
        return nullptr;
    return guarded<IString*>(nullptr, [&] {
        // Each call uses up a key, so two requests with the same long name count as two entries.
        return converter_->ConvertToStringWithoutVersion(key_++, name, isFile ? 0 : 1);
    });
}

void CISODataComponentNameConverter::CNamespace::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CNamespace();
}

IDataComponentNamespace* CISODataComponentNameConverter::CreateNamespace()
{
    // kNoFilesystem has all bits set, so without this test it would match the UDF mask.
    if (flags_ == kNoFilesystem)
        return nullptr;
    return guarded<IDataComponentNamespace*>(nullptr, [&] { return new CNamespace(flags_); });
}

IString* CISODataComponentNameConverter::ConvertName(IString* name, bool isFile)
{
    if (flags_ == kNoFilesystem)
        return nullptr;
    // A fresh namespace per call: names are unique only among those of one namespace.
    Ref<IDataComponentNamespace> names = Ref<IDataComponentNamespace>::adopt(CreateNamespace());
    return names ? names->MakeName(name, isFile) : nullptr;
}

void CISODataComponentNameConverter::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free bit only the destructor runs and the memory stays with the caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISODataComponentNameConverter();
}

} // namespace orbx
