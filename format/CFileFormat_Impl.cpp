/*
 * Builds a format description from narrow texts or from strings made elsewhere, and hands its
 * parts out with a reference added for the caller. Each constructor ends with one reference held
 * per non-null string; those that create strings undo partial work through releaseAll, which the
 * destructor uses too. GetExtensions enumerates the vector in place, so the vector must not change
 * while an enumerator lives.
 */
#include "format/CFileFormat_Impl.h"

#include "core/CEnumInterfaceColl.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "core/ProjectManager.h"

#include "tavu/CInvalidObjectStateError.h"

#include <cstring>
#include <new>
#include <utility>

namespace orbx {

namespace {

IString* makeString(const char* text)
{
    IManager* manager = ProjectManager();
    if (!manager)
        throw tavu::CInvalidObjectStateError(tavu::String("CFileFormat_Impl: the project family has no manager"));
    // A null text gives an empty string rather than a null one, so after adoptNames both names are
    // set.
    IString* s = manager->CreateString(text ? text : "", -1);
    if (!s)
        throw std::bad_alloc();
    return s;
}

} // namespace

CFileFormat_Impl::CFileFormat_Impl(const char* name, const char* id, const char* extensions)
{
    try {
        adoptNames(name, id);
        for (const char* p = extensions; p && *p; p += std::strlen(p) + 1) {
            // The slot is made first: if push_back ran after makeString and threw, the new string
            // would be in no member and releaseAll could not find it. A slot still null when
            // makeString throws is passed over there.
            extensions_.push_back(nullptr);
            extensions_.back() = makeString(p);
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the strings
        // gathered so far are released here.
        releaseAll();
        throw;
    }
}

CFileFormat_Impl::CFileFormat_Impl(IString* name, IString* id, const std::vector<IString*>& extensions)
{
    // The one step here that can throw comes first, before any reference is taken, so no catch is
    // needed.
    referenceExtensions(extensions);
    name_ = name;
    id_ = id;
    if (name_)
        name_->AddRef();
    if (id_)
        id_->AddRef();
}

CFileFormat_Impl::CFileFormat_Impl(const char* name, const char* id, const std::vector<IString*>& extensions)
{
    try {
        adoptNames(name, id);
        referenceExtensions(extensions);
    } catch (...) {
        releaseAll();
        throw;
    }
}

CFileFormat_Impl::~CFileFormat_Impl()
{
    releaseAll();
}

void CFileFormat_Impl::releaseAll()
{
    for (IString* e : extensions_)
        if (e)
            e->Release();
    extensions_.clear();
    if (id_)
        std::exchange(id_, nullptr)->Release();
    if (name_)
        std::exchange(name_, nullptr)->Release();
}

void CFileFormat_Impl::adoptNames(const char* name, const char* id)
{
    name_ = makeString(name);
    id_ = makeString(id);
}

void CFileFormat_Impl::referenceExtensions(const std::vector<IString*>& extensions)
{
    // Reserved first, so that no reference is taken before the last allocation.
    extensions_.reserve(extensions.size());
    for (IString* e : extensions) {
        if (!e)
            continue;
        e->AddRef();
        extensions_.push_back(e);
    }
}

IString* CFileFormat_Impl::GetName()
{
    if (name_)
        name_->AddRef();
    return name_;
}

IString* CFileFormat_Impl::GetId()
{
    if (id_)
        id_->AddRef();
    return id_;
}

IEnum* CFileFormat_Impl::GetExtensions()
{
    // The format owns the enumerator's range, so the enumerator holds the format.
    using It = std::vector<IString*>::iterator;
    return new (std::nothrow) CEnumInterfaceColl<It>(extensions_.begin(), extensions_.end(), extensions_.begin(),
                                                     static_cast<IFileFormat*>(this));
}

void CFileFormat_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CFileFormat_Impl();
}

} // namespace orbx
