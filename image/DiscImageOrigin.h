#pragma once
// The four objects that every disc image only stores and hands out: the identity of the disc
// it continues, that disc itself, and the disc type and category it was made for. No lock:
// the image that holds it guards it.
#include "orbx/Ref.h"
#include "orbx/IString.h"
#include "orbx/ICDRom.h"

namespace orbx {

class DiscImageOrigin {
public:
    // With a reference, or null.
    IInterface* GetBaseDiscId() const { return Ref<IInterface>(baseDiscId_).detach(); }
    IInterface* GetDiscTypeName() const { return Ref<IInterface>(discTypeName_).detach(); }
    IInterface* GetDiscCategoryName() const { return Ref<IInterface>(discCategoryName_).detach(); }
    bool HasBaseDiscChanged() const { return baseDisc_ && baseDisc_->HasDiscChanged(); }

    // Keeps the disc with a reference; a disc also gives the image its identity.
    void SetBaseDisc(ICDRom* disc)
    {
        baseDisc_ = Ref<ICDRom>(disc);
        if (disc)
            baseDiscId_ = Ref<IInterface>::adopt(static_cast<IInterface*>(disc->GetDiscId()));
    }
    void SetBaseDiscId(IInterface* id) { baseDiscId_ = Ref<IInterface>(id); }
    void SetDiscTypeName(IInterface* name) { discTypeName_ = Ref<IInterface>(name); }
    void SetDiscCategoryName(IInterface* name) { discCategoryName_ = Ref<IInterface>(name); }

private:
    Ref<IInterface> baseDiscId_;
    Ref<IInterface> discTypeName_;
    Ref<IInterface> discCategoryName_;
    Ref<ICDRom> baseDisc_;
};

} // namespace orbx
