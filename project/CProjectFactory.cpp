#include "project/CProjectFactory.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"

namespace orbx {

CProjectFactory::CProjectFactory(IManager* manager, const wchar_t* displayName, const wchar_t* typeId)
    : manager_(manager)
{
    if (!manager_)
        throw std::bad_alloc();
    name_ = Ref<IString>::adopt(manager_->CreateStringWUTF8(displayName, -1));
    typeId_ = Ref<IString>::adopt(manager_->CreateStringWUTF8(typeId, -1));
    if (!name_ || !typeId_)
        throw std::bad_alloc();
}

CProjectFactory::~CProjectFactory() = default;

std::int32_t CProjectFactory::AddRef()
{
    return count_.fetch_add(1) + 1;
}

std::int32_t CProjectFactory::Release()
{
    std::int32_t left = count_.fetch_sub(1) - 1;
    if (left > 0)
        return left;
    DeletingDestructor(static_cast<std::uint32_t>(DestroyFlags::Free));
    return 0;
}

bool CProjectFactory::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::Factory) {
        *out = static_cast<IFactory*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

IString* CProjectFactory::GetName()
{
    name_->AddRef();
    return name_.get();
}

IString* CProjectFactory::GetType()
{
    typeId_->AddRef();
    return typeId_.get();
}

} // namespace orbx
