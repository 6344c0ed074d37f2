#include "audio/CFilterDescFactory.h"

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"

#include <new>

namespace orbx {

CFilterDescFactory::CFilterDescFactory(IManager* manager, const char* displayName, const char* typeId)
{
    if (!manager)
        throw std::bad_alloc();
    name_ = Ref<IString>::adopt(manager->CreateString(displayName, -1));
    typeId_ = Ref<IString>::adopt(manager->CreateString(typeId, -1));
    if (!name_ || !typeId_)
        throw std::bad_alloc();
}

std::int32_t CFilterDescFactory::Release()
{
    if (--count_ > 0)
        return count_;
    DeletingDestructor(static_cast<std::uint32_t>(DestroyFlags::Free));
    return 0;
}

bool CFilterDescFactory::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::Factory) {
        *out = static_cast<IFactory*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

IString* CFilterDescFactory::GetName()
{
    return Ref<IString>(name_.get()).detach();
}

IString* CFilterDescFactory::GetType()
{
    return Ref<IString>(typeId_.get()).detach();
}

} // namespace orbx
