#include "project/CGeneralProject.h"

#include "core/ErrorBoundary.h"
#include "core/CInterface_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"
#include "project/CComponent_Impl.h"
#include "project/CProjectParams_Impl.h"
#include "orbx/IComponent.h"
#include "orbx/IFactory.h"
#include "orbx/IProjectListener.h"
#include "project/TypeIdCompare.h"

#include <algorithm>
#include <memory>
#include <new>

namespace orbx {

// The matches are copied once and shared by the enumerator and its clones; each of them
// keeps the project alive.
class CGeneralProject::CEnumComponents final : public CInterface_Impl<IEnum, iid::Enum> {
public:
    using Elements = std::vector<Ref<IComponent>>;

    CEnumComponents(std::shared_ptr<const Elements> elements, std::size_t position, IInterface* project)
        : elements_(std::move(elements)), position_(position), project_(project) {}

    std::int32_t GetCount() override { return static_cast<std::int32_t>(elements_->size()); }  // slot 3
    bool HasMore() override { return position_ < elements_->size(); }                         // slot 4
    void Reset() override { position_ = 0; }                                                   // slot 5

    IInterface* Next(std::int32_t interfaceNumber) override                                    // slot 6
    {
        if (position_ >= elements_->size())
            return nullptr;
        IComponent* element = (*elements_)[position_++].get();
        void* out = nullptr;
        if (!element->QueryInterface(interfaceNumber, &out))
            return nullptr;
        return static_cast<IInterface*>(out);
    }

    IEnum* Clone() override                                                                    // slot 7
    {
        return new (std::nothrow) CEnumComponents(elements_, position_, project_.get());
    }

    void DeletingDestructor(std::uint32_t flags) override                                      // slot 8
    {
        if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
            delete this;
        else
            this->~CEnumComponents();
    }

private:
    ~CEnumComponents() override = default;

    std::shared_ptr<const Elements> elements_;
    std::size_t position_;
    Ref<IInterface> project_;
};

CGeneralProject::CGeneralProject(IManager* manager, IFactory* factory, IString* typeId,
                                 std::uint8_t paramsFlag, IInterface* mainFace)
    : self_(mainFace ? mainFace : static_cast<IProject*>(this)), manager_(manager), factory_(factory),
      typeId_(typeId), properties_(Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties()))
{
    if (!properties_)
        throw std::bad_alloc();
    params_ = new CProjectParams_Impl(paramsFlag, manager, self_);
}

CGeneralProject::~CGeneralProject()
{
    // Parameters and components may outlive the project in someone else's hands: they must
    // not reach it any more.
    if (params_)
        params_->ClearProject();
    for (const Component& c : components_)
        c.base->ClearProject();

    subType_.reset();
    properties_.reset();
    manager_.reset();
    factory_.reset();
    typeId_.reset();
    if (params_)
        params_->Release();
    // A listener that OnDetached removes from the list must not disturb the walk.
    std::vector<IProjectListener*> listeners;
    listeners.swap(listeners_);
    for (IProjectListener* listener : listeners)
        listener->OnDetached(self_);
    for (const Component& c : components_)
        c.face->Release();
}

std::int32_t CGeneralProject::AddRef()
{
    return ++count_;
}

std::int32_t CGeneralProject::Release()
{
    if (--count_ > 0)
        return count_;
    delete this;
    return 0;
}

bool CGeneralProject::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    *out = face(interfaceNumber);
    if (!*out)
        return false;
    AddRef();
    return true;
}

void* CGeneralProject::face(std::int32_t interfaceNumber)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::Project)
        return static_cast<IProject*>(this);
    return nullptr;
}

IFactory* CGeneralProject::GetFactory()
{
    if (factory_)
        factory_->AddRef();
    return factory_.get();
}

IString* CGeneralProject::GetType()
{
    if (typeId_)
        typeId_->AddRef();
    return typeId_.get();
}

IEnum* CGeneralProject::EnumComponents(IString* type)
{
    try {
        auto elements = std::make_shared<CEnumComponents::Elements>();
        for (const Component& c : components_) {
            if (type) {
                Ref<IString> name = Ref<IString>::adopt(c.face->GetType());
                if (!TypeIdsEqual(name.get(), type))
                    continue;
            }
            elements->emplace_back(c.face);
        }
        return new CEnumComponents(std::move(elements), 0, self_);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CGeneralProject::SetSubType(IString* subType)
{
    // The main face answers every IProject slot in IProject's place, also for a kind.
    IProject* project = static_cast<IProject*>(static_cast<void*>(self_));
    for (std::size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->OnSubTypeChanging(project, subType);
    subType_ = Ref<IString>(subType);
}

IString* CGeneralProject::GetSubType()
{
    if (subType_)
        subType_->AddRef();
    return subType_.get();
}

void CGeneralProject::AddListener(IProjectListener* listener)
{
    if (!listener)
        return;
    if (!guarded(false, [&] { listeners_.push_back(listener); return true; }))
        return;
    listener->OnAttached(self_);
}

void CGeneralProject::RemoveListener(IProjectListener* listener)
{
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end())
        return;
    std::size_t index = static_cast<std::size_t>(it - listeners_.begin());
    listener->OnDetached(self_);
    if (index < listeners_.size() && listeners_[index] == listener)
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(index));
}

IProjectParams* CGeneralProject::GetParams()
{
    params_->AddRef();
    return params_;
}

IBLOBProperties* CGeneralProject::GetProperties()
{
    properties_->AddRef();
    return properties_.get();
}

void CGeneralProject::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CGeneralProject();
}

void CGeneralProject::appendComponent(IComponent* component, CComponent_Impl* base)
{
    if (!component)
        throw std::bad_alloc();
    try {
        components_.push_back({component, base});
    } catch (...) {
        base->ClearProject();
        component->Release();
        throw;
    }
}

IComponent* CGeneralProject::component(std::size_t index) const
{
    return index < components_.size() ? components_[index].face : nullptr;
}

} // namespace orbx
