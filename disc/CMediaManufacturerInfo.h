#pragma once
// A copy of what the media driver read of the medium's maker, handed out read-only.
#include "core/CInterface_Impl.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IMediaManufacturerInfo.h"
#include "driver/MediaManufacturerRecord.h"

namespace orbx {

class CMediaManufacturerInfo final : public CInterface_Impl<IMediaManufacturerInfo, iid::MediaManufacturerInfo> {
public:
    explicit CMediaManufacturerInfo(const MediaManufacturerRecord& record) : record_(record) {}

    IString* GetDiscTypeName() override;                                    // slot 3
    std::int32_t GetDiscType() override { return record_.discType; }        // slot 4
    std::int64_t GetMediumCapacity() override { return record_.capacity; }  // slot 5
    IString* GetManufacturerId() override;                                  // slot 6
    IString* GetManufacturerName() override { return nullptr; }             // slot 7
    IString* GetMediaId() override;                                         // slot 8
    std::uint32_t GetSpeedCount() override { return record_.speedCount; }   // slot 9
    double GetSpeed(std::uint32_t index) override;                          // slot 10
    std::uint32_t GetSpeedValue(std::uint32_t index) override;              // slot 11
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 12

private:
    ~CMediaManufacturerInfo() override = default;
    // Whether index names one of the entries the record holds.
    bool holds(std::uint32_t index) const;

    const MediaManufacturerRecord record_;
};

} // namespace orbx
