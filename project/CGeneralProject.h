#pragma once
// The project of every kind: its type id, sub-type, parameters, properties, components and
// listeners. A copy, dump or erase project is a CGeneralProject as it stands; the kinds with
// content (data, audio, disc image, video) put their own face over it (TKindProject).
// Parameters and components point back at the project without a reference; the project
// clears those pointers before it lets them go. No lock.
#include "orbx/Ref.h"
#include "orbx/IProject.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CComponent_Impl;
class CProjectParams_Impl;
class IBLOBProperties;
class IComponent;
class IFactory;
class IManager;

class CGeneralProject : public IProject {
public:
    // A project with no components: the manager, factory and type id are referenced, the
    // parameters are made with flag (not 0: the image mode stays 1). mainFace is the face
    // that stands for the project towards its parameters, components and listeners (a
    // kind's own face; null: the IProject face). Throws std::bad_alloc when the parameters
    // or properties cannot be made.
    CGeneralProject(IManager* manager, IFactory* factory, IString* typeId, std::uint8_t paramsFlag,
                    IInterface* mainFace = nullptr);
    CGeneralProject(const CGeneralProject&) = delete;
    CGeneralProject& operator=(const CGeneralProject&) = delete;

    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IFactory* GetFactory() override;                                         // slot 3
    IString* GetType() override;                                             // slot 4
    IEnum* EnumComponents(IString* type) override;                           // slot 5
    void SetSubType(IString* subType) override;                              // slot 6
    IString* GetSubType() override;                                          // slot 7
    // Without memory for the entry nothing is registered and nobody told (-120).
    void AddListener(IProjectListener* listener) override;                   // slot 8
    void RemoveListener(IProjectListener* listener) override;                // slot 9
    IProjectParams* GetParams() override;                                    // slot 10
    IBLOBProperties* GetProperties() override;                               // slot 11
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 12

protected:
    // Not part of any orbx layout: it follows slot 12.
    virtual ~CGeneralProject();

    // The face that a number gives, or null. This one: IProject for 0 and 53.
    virtual void* face(std::int32_t interfaceNumber);

    IInterface* mainFace() const { return self_; }
    IManager* manager() const { return manager_.get(); }
    // Appends a component that was made with mainFace() as owner, adopting its reference;
    // base is the same object. A null component throws std::bad_alloc (nothing to append).
    void appendComponent(IComponent* component, CComponent_Impl* base);
    // The component at index (not referenced), or null.
    IComponent* component(std::size_t index) const;

private:
    class CEnumComponents;
    struct Component {
        IComponent* face;
        CComponent_Impl* base;
    };

    std::int32_t count_ = 1;
    IInterface* self_;
    Ref<IString> subType_;
    Ref<IManager> manager_;
    Ref<IFactory> factory_;
    CProjectParams_Impl* params_ = nullptr;                // one reference
    Ref<IString> typeId_;
    std::vector<Component> components_;                    // one reference each
    std::vector<IProjectListener*> listeners_;
    Ref<IBLOBProperties> properties_;
};

} // namespace orbx
