#pragma once
// The normalising description ("audio.filter.normalize"): a target level, 89.0 when made,
// kept as the 8-byte blob "data".
#include "orbx/INormalizeFilterDesc.h"
#include "audio/TFilterDesc_Impl.h"

namespace orbx {

class CNormalizeFilterDesc final
    : public TFilterDesc_Impl<CNormalizeFilterDesc, INormalizeFilterDesc, iid::NormalizeFilterDesc> {
public:
    CNormalizeFilterDesc(IFactory* factory, IString* typeId) : TFilterDesc_Impl(factory, typeId) {}

    IBLOBProperties* Save() override;                                        // slot 5
    void Load(IBLOBProperties* properties) override;                         // slot 6
    void SetTargetLevel(double level) override { targetLevel_ = level; }     // slot 7
    double GetTargetLevel() override { return targetLevel_; }                // slot 8
    void DeletingDestructor(std::uint32_t flags) override { destroy(flags); }  // slot 9

private:
    friend TFilterDesc_Impl;
    ~CNormalizeFilterDesc() = default;

    double targetLevel_ = 89.0;
};

} // namespace orbx
