/*
 * Keeps each setting as a bare number and lets the name lookups decide which numbers are valid.
 * SetLevel and SetRevision accept a number only if it has a name, and GetName turns the stored
 * number back into a new string.
 */
#include "image/CFilesystemSettings.h"

#include "core/CString_Impl.h"
#include "orbx/IString.h"
#include "image/FilesystemFlags.h"

#include <new>

namespace orbx {

namespace {

// Narrow text in the ANSI code page, as the manager's strings are made.
IString* newName(const char* text)
{
    // A number without a name gives a null string, not an empty one.
    return text ? CString_Impl::fromNarrow(text, 0, 0xFFFFFFFFu) : nullptr;
}

const char* narrow(IString* s) { return s ? s->GetA() : nullptr; }

} // namespace

IString* CISO9660Settings::GetName() { return newName(isoLevelName(level_)); }

bool CISO9660Settings::SetName(IString* name) { return isoLevelOfName(narrow(name), level_); }

IISO9660Settings* CISO9660Settings::Clone() { return new (std::nothrow) CISO9660Settings(GetLevel()); }

bool CISO9660Settings::SetLevel(std::uint32_t level)
{
    // An unnamed level is refused before anything is stored, so the old level stays in force.
    if (!isoLevelName(level))
        return false;
    level_ = level;
    return true;
}

void CISO9660Settings::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISO9660Settings();
}

IString* CUDFSettings::GetName() { return newName(udfRevisionName(revision_)); }

bool CUDFSettings::SetName(IString* name) { return udfRevisionOfName(narrow(name), revision_); }

// The copy is a separate object that shares only the revision's value; null when memory runs out.
IUDFSettings* CUDFSettings::Clone() { return new (std::nothrow) CUDFSettings(GetRevision()); }

bool CUDFSettings::SetRevision(std::int32_t revision)
{
    if (!udfRevisionName(revision))
        return false;
    revision_ = revision;
    return true;
}

void CUDFSettings::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CUDFSettings();
}

} // namespace orbx
