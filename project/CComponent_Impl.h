#pragma once
// What every component of a project shares: its properties, the manager, the owning project
// (not referenced) and the type name. TComponent puts it behind a component interface.
#include "orbx/Ref.h"

namespace orbx {

class IBLOBProperties;
class IInterface;
class IManager;
class IString;

class CComponent_Impl {
public:
    CComponent_Impl(const CComponent_Impl&) = delete;
    CComponent_Impl& operator=(const CComponent_Impl&) = delete;

    // The project calls it before it lets the component go, so that a component that
    // outlives its project answers null from GetProject instead of a dangling pointer.
    void ClearProject() noexcept { owner_ = nullptr; }

protected:
    // manager is referenced, owner is not. Throws std::bad_alloc when the properties or the
    // type name cannot be made.
    CComponent_Impl(IManager* manager, IInterface* owner, const wchar_t* typeName);
    virtual ~CComponent_Impl();

    IString* type() const;                 // referenced
    IInterface* project() const;           // referenced, or null
    IBLOBProperties* properties() const;   // referenced
    IManager* manager() const { return manager_.get(); }

private:
    Ref<IBLOBProperties> properties_;
    Ref<IManager> manager_;
    IInterface* owner_;
    Ref<IString> type_;
};

} // namespace orbx
