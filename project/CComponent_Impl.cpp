/*
 * Keeps what a project's components share; the getters for type, project and properties add a
 * reference that the caller must release.
 */
#include "project/CComponent_Impl.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"

#include <new>

namespace orbx {

CComponent_Impl::CComponent_Impl(IManager* manager, IInterface* owner, const wchar_t* typeName)
    : properties_(Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties())), manager_(manager), owner_(owner)
{
    if (manager_)
        type_ = Ref<IString>::adopt(manager_->CreateStringWUTF8(typeName, -1));
    // Without a manager type_ stays null, so a null manager throws too.
    if (!properties_ || !type_)
        throw std::bad_alloc();
}

CComponent_Impl::~CComponent_Impl() = default;

IString* CComponent_Impl::type() const
{
    type_->AddRef();
    return type_.get();
}

IInterface* CComponent_Impl::project() const
{
    // Null once ClearProject has been called.
    if (owner_)
        owner_->AddRef();
    return owner_;
}

IBLOBProperties* CComponent_Impl::properties() const
{
    properties_->AddRef();
    return properties_.get();
}

} // namespace orbx
