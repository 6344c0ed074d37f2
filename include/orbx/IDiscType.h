#pragma once
// What the disc now in a drive is (interface 50): a snapshot made by the disc object's
// GetDiscInfo(2, 50). Names are the disc-type and category names of the core functions.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IDiscType : public IInterface {
public:
    virtual IString* GetCategoryName() = 0;                                  // slot 3, referenced
    virtual IString* GetTypeName() = 0;                                      // slot 4, referenced
    virtual bool IsBlank() = 0;                                              // slot 5
    virtual bool IsWritable() = 0;                                           // slot 6
    virtual bool IsErasable() = 0;                                           // slot 7
    virtual std::int32_t GetDiscType() = 0;                                  // slot 8
    virtual std::int32_t GetCategory() = 0;                                  // slot 9
    // The largest capacity of the type in blocks; 0 for a disc that cannot be written.
    virtual std::int64_t GetCapacity() = 0;                                  // slot 10
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 11

protected:
    ~IDiscType() = default;
};

} // namespace orbx
