#pragma once
// Who made the medium in the drive, as the medium itself says: its manufacturer and media-type
// identifiers and the speeds it declares.
#include "orbx/IInterface.h"
#include "orbx/IString.h"

#include <cstdint>

namespace orbx {

class IMediaManufacturerInfo : public IInterface {
public:
    virtual IString* GetDiscTypeName() = 0;                                 // slot 3
    virtual std::int32_t GetDiscType() = 0;                                 // slot 4
    virtual std::int64_t GetMediumCapacity() = 0;                           // slot 5
    virtual IString* GetManufacturerId() = 0;                               // slot 6
    virtual IString* GetManufacturerName() = 0;                             // slot 7
    virtual IString* GetMediaId() = 0;                                      // slot 8
    virtual std::uint32_t GetSpeedCount() = 0;                              // slot 9
    virtual double GetSpeed(std::uint32_t index) = 0;                       // slot 10
    virtual std::uint32_t GetSpeedValue(std::uint32_t index) = 0;           // slot 11
    virtual void DeletingDestructor(std::uint32_t flags) = 0;               // slot 12

protected:
    ~IMediaManufacturerInfo() = default;
};

} // namespace orbx
