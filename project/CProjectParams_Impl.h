#pragma once
// A project's parameters: the image mode with its fixed flag and three optional texts, with
// listeners that are told of every change before it is stored. Listeners and the owning
// project are held without a reference. No lock.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IProjectParams.h"

#include <cstdint>
#include <vector>

namespace orbx {

class IManager;

class CProjectParams_Impl final : public CInterface_Impl<IProjectParams, iid::ProjectParams> {
public:
    // The mode is fixed when flag is not 0, and starts at flag's value. The manager is not
    // kept; the project is not referenced.
    CProjectParams_Impl(std::uint8_t flag, IManager* manager, IInterface* project);

    // Without memory for the entry nothing is registered and nobody told (-120).
    void AddListener(IProjectParamsListener* listener) override;             // slot 3
    void RemoveListener(IProjectParamsListener* listener) override;          // slot 4
    bool IsImageModeFixed() override;                                        // slot 5
    std::int32_t GetImageMode() override;                                    // slot 6
    bool SetImageMode(std::int32_t mode) override;                           // slot 7
    void SetDiscId(IString* id) override;                                    // slot 8
    IString* GetDiscId() override;                                           // slot 9
    IString* GetDiscTypeName() override;                                     // slot 10
    void SetDiscTypeName(IString* name) override;                            // slot 11
    void SetDiscCategoryName(IString* name) override;                        // slot 12
    IString* GetDiscCategoryName() override;                                 // slot 13
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 14

    // The owning project, referenced; null once the project has cleared it.
    IInterface* GetProject();
    // Takes the other's image mode, fixed flag and project, and shares its three texts.
    // Tells nobody.
    void CopyFrom(CProjectParams_Impl* other);
    // The project calls it before it lets the parameters go.
    void ClearProject() noexcept { project_ = nullptr; }

private:
    ~CProjectParams_Impl() override;

    using Notify = void (IProjectParamsListener::*)(IProjectParams*, IString*);
    void setText(Ref<IString>& field, IString* value, Notify notify);

    IInterface* project_;
    Ref<IString> discId_;
    Ref<IString> discTypeName_;
    Ref<IString> discCategoryName_;
    bool imageModeFixed_;
    std::int32_t imageMode_;
    std::vector<IProjectParamsListener*> listeners_;
};

} // namespace orbx
