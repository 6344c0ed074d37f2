#pragma once
// The library's ICDInfo: one CDInfoRecord whose buffers the object owns.
#include "orbx/InterfaceNumbers.h"
#include "device/CDInfoRecord.h"
#include "orbx/ICDInfo.h"

#include <atomic>
#include <cstdint>

namespace orbx {

class CCDInfo_Impl final : public ICDInfo {
public:
    // Adopts the record's buffers and leaves the record empty. Count 1.
    explicit CCDInfo_Impl(CDInfoRecord& record);

    std::int32_t AddRef() override;                                          // slot 0
    // 1 while the object lives, 0 once this call has destroyed it.
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    ICDInfo* Clone() override;                                               // slot 3
    bool Allocate(std::int32_t kind, std::uint32_t count) override;          // slot 4
    std::uint8_t* GetDiscInformation() override { return r_.discInformation; }
    std::uint8_t* GetSessionInformation() override { return r_.sessionInformation; }
    std::uint32_t GetPmaCount() override { return r_.pmaCount; }
    std::uint8_t* GetPma() override { return r_.pma; }
    std::uint32_t GetTocCount() override { return r_.tocCount; }
    std::uint8_t* GetToc() override { return r_.toc; }
    std::uint32_t GetTrackCount() override { return r_.trackCount; }
    std::uint8_t* GetTrackInformation() override { return r_.trackInformation; }
    std::uint32_t GetCapacity() override { return r_.capacity; }
    std::uint32_t GetFullTocCount() override { return r_.fullTocCount; }
    std::uint8_t* GetFullToc() override { return r_.fullToc; }
    std::uint32_t GetCDTextPackCount() override { return r_.cdTextPackCount; }
    std::uint8_t* GetCDTextPacks() override { return r_.cdTextPacks; }
    const char* GetDiscTypeName() override { return r_.discTypeName; }
    const char* GetFamilyName() override { return r_.familyName; }
    std::int32_t GetDiscTypeIndex() override { return r_.discTypeIndex; }
    std::int32_t GetCategory() override { return r_.category; }
    bool IsErasable() override { return r_.erasable != 0; }
    std::uint32_t GetLayerCount() override { return r_.layerCount; }
    std::uint64_t GetLayerSize(std::uint32_t index) override;
    std::uint64_t GetReadCompatibilityAddress() override { return r_.readCompatibilityAddress; }
    std::uint64_t GetCapacity64() override { return r_.capacity64; }
    std::uint64_t GetLastAddress() override { return r_.lastAddress; }
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 28

    // The record as the object holds it, for the makers that fill in what Allocate created.
    const CDInfoRecord& record() const { return r_; }

private:
    CCDInfo_Impl() = default;
    ~CCDInfo_Impl();

    std::atomic<std::int32_t> count_{1};
    CDInfoRecord r_;
};

} // namespace orbx
