#pragma once
// The equalising description ("audio.filter.equalizer"): equaliser data, null when made,
// kept as the 260-byte blob "data". Every Load makes new data.
#include "audio/IEqualizerFilterDesc.h"
#include "audio/TFilterDesc_Impl.h"

namespace orbx {

class CEqualizerFilterDesc final
    : public TFilterDesc_Impl<CEqualizerFilterDesc, IEqualizerFilterDesc, iid::EqualizerFilterDesc> {
public:
    CEqualizerFilterDesc(IFactory* factory, IString* typeId) : TFilterDesc_Impl(factory, typeId) {}

    IBLOBProperties* Save() override;                                        // slot 5
    void Load(IBLOBProperties* properties) override;                         // slot 6
    void SetEqualizerData(tavu::P<CEqualizerData> data) override { equalizerData_ = std::move(data); }  // slot 7
    tavu::P<CEqualizerData> GetEqualizerData() override { return equalizerData_; }  // slot 8
    void DeletingDestructor(std::uint32_t flags) override { destroy(flags); }  // slot 9

private:
    friend TFilterDesc_Impl;
    ~CEqualizerFilterDesc() = default;

    tavu::P<CEqualizerData> equalizerData_;
};

} // namespace orbx
