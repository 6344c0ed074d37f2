/*
 * Derives a short name from the long name alone, without a namespace. ConvertName chooses the
 * Joliet, UDF or ISO form by the flags and wraps the result in a string made by the manager; an
 * empty result becomes null.
 */
#include "fs/CISODataComponentNameConverterUnique.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "fs/CISODataComponentNameConverter.h"
#include "fs/ISORecords.h"
#include "fs/ShortNames.h"
#include "core/ProjectManager.h"

#include <cwchar>

namespace orbx {

namespace {
constexpr std::uint32_t kAnyUdf = fsflags::AnyUdf, kJoliet = fsflags::Joliet, kJolietRestricted = fsflags::JolietRestricted;
}

IString* CISODataComponentNameConverterUnique::ConvertName(IString* name, bool)
{
    IManager* manager = ProjectManager();
    // This comes before the bit tests because kNoFilesystem sets every bit and would pass for
    // Joliet.
    if (flags_ == kNoFilesystem || !manager || !name || !name->GetW())
        return nullptr;
    return guarded<IString*>(nullptr, [&]() -> IString* {
        const wchar_t* wide = name->GetW();
        const std::size_t n = std::wcslen(wide);
        // Either Joliet bit is enough here, and Joliet wins over UDF, whereas
        // makeNamespaceConverter tests UDF first and needs the plain Joliet bit.
        if (flags_ & (kJoliet | kJolietRestricted)) {
            const std::wstring s = shortnames::JolietShortName(wide, n);
            return s.empty() ? nullptr : manager->CreateStringWUTF8(s.data(), std::int32_t(s.size()));
        }
        if (flags_ & kAnyUdf) {
            const std::wstring s = shortnames::UdfShortName(wide, n, 8, 0);
            return s.empty() ? nullptr : manager->CreateStringWUTF8(s.data(), std::int32_t(s.size()));
        }
        // Flags with neither Joliet nor UDF bits end here, with a narrow string.
        const std::string s = shortnames::IsoShortName(wide, n, false);
        return s.empty() ? nullptr : manager->CreateString(s.data(), std::int32_t(s.size()));
    });
}

void CISODataComponentNameConverterUnique::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISODataComponentNameConverterUnique();
}

} // namespace orbx
