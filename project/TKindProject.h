#pragma once
// A project kind with a face of its own (IDataProject and its siblings): the face repeats
// IProject's slots 0 to 11, each forwarded to the project, and answers 0, 53 and the kind's
// number N.
#include "project/CGeneralProject.h"
#include "orbx/IComponent.h"

namespace orbx {

template <class Face, std::int32_t N>
class TKindProject : public CGeneralProject, public Face {
public:
    std::int32_t AddRef() override { return CGeneralProject::AddRef(); }                      // slot 0
    std::int32_t Release() override { return CGeneralProject::Release(); }                    // slot 1
    bool QueryInterface(std::int32_t number, void** out) override                             // slot 2
    {
        return CGeneralProject::QueryInterface(number, out);
    }
    IFactory* GetFactory() override { return CGeneralProject::GetFactory(); }                 // slot 3
    IString* GetType() override { return CGeneralProject::GetType(); }                        // slot 4
    IEnum* EnumComponents(IString* type) override { return CGeneralProject::EnumComponents(type); }  // slot 5
    void SetSubType(IString* subType) override { CGeneralProject::SetSubType(subType); }      // slot 6
    IString* GetSubType() override { return CGeneralProject::GetSubType(); }                  // slot 7
    void AddListener(IProjectListener* l) override { CGeneralProject::AddListener(l); }       // slot 8
    void RemoveListener(IProjectListener* l) override { CGeneralProject::RemoveListener(l); } // slot 9
    IProjectParams* GetParams() override { return CGeneralProject::GetParams(); }             // slot 10
    IBLOBProperties* GetProperties() override { return CGeneralProject::GetProperties(); }    // slot 11

protected:
    TKindProject(IManager* manager, IFactory* factory, IString* typeId, std::uint8_t paramsFlag)
        : CGeneralProject(manager, factory, typeId, paramsFlag, static_cast<Face*>(this)) {}
    ~TKindProject() override = default;

    void* face(std::int32_t number) override
    {
        if (number == iid::Main || number == iid::Project || number == N)
            return static_cast<Face*>(this);
        return nullptr;
    }

    // The component at index queried for interface number, referenced; null when missing.
    template <class C> C* componentAs(std::size_t index, std::int32_t number) const
    {
        IComponent* c = component(index);
        void* out = nullptr;
        if (!c || !c->QueryInterface(number, &out))
            return nullptr;
        return static_cast<C*>(out);
    }
};

} // namespace orbx
