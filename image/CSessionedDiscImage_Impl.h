#pragma once
// A disc image of whole sessions: each session's data and an optional verifier, in disc
// order. Built by one creator on one thread, then only read; no lock, a plain count.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "image/DiscImageOrigin.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"

#include <vector>

namespace orbx {

class IStatusDevice;

class CSessionedDiscImage_Impl : public CInterface_Impl<ISessionedDiscImage, iid::SessionedDiscImage> {
public:
    CSessionedDiscImage_Impl() = default;

    // 0, 84 and 85.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    IInterface* GetBaseDiscId() override { return origin_.GetBaseDiscId(); }
    IInterface* GetDiscTypeName() override { return origin_.GetDiscTypeName(); }
    IInterface* GetDiscCategoryName() override { return origin_.GetDiscCategoryName(); }
    bool HasBaseDiscChanged() override { return origin_.HasBaseDiscChanged(); }

    std::int32_t GetSessionCount() override { return static_cast<std::int32_t>(sessions_.size()); }
    ISessionData* GetSessionData(std::int32_t i) override;
    IDiscImageVerifier* GetVerifier(std::int32_t i) override;
    bool GetImageFlag() override { return imageFlag_; }

    // A verifier of the whole session from its first track's first user block, compared as
    // 2048-byte user data at start[0]; null (no reference) when no track is a mode-1 track.
    virtual IDiscImageVerifier* CreateVerifier(ISessionData* session, double weight, IStatusDevice* sd);
    // Appends both; either may be null. Takes a reference on each.
    virtual void AddSession(ISessionData* session, IDiscImageVerifier* verifier);
    virtual void SetBaseDisc(ICDRom* disc);
    // Also sets the image flag again.
    virtual void RemoveAllSessions();
    virtual bool SetImageFlag(bool flag) { return imageFlag_ = flag; }
    virtual void SetDiscTypeName(IInterface* name) { origin_.SetDiscTypeName(name); }
    virtual void SetDiscCategoryName(IInterface* name) { origin_.SetDiscCategoryName(name); }
    virtual void SetBaseDiscId(IInterface* id) { origin_.SetBaseDiscId(id); }

protected:
    ~CSessionedDiscImage_Impl() override = default;

private:
    DiscImageOrigin origin_;
    bool imageFlag_ = true;
    std::vector<Ref<ISessionData>> sessions_;
    std::vector<Ref<IDiscImageVerifier>> verifiers_;
};

} // namespace orbx
