#pragma once
// The UDF revision of a data disc (interface 179), as 0x102, 0x150, 0x200, 0x201, 0x250 or
// 0x260, named "UDF 1.02" ... "UDF 2.60". Refused names and values leave it as it was.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IUDFSettings : public IInterface {
public:
    // A new string of the revision's name; null for a revision without one.
    virtual IString* GetName() = 0;                                          // slot 3
    // Exact and case-sensitive.
    virtual bool SetName(IString* name) = 0;                                 // slot 4
    // A new independent object of the same revision, with one reference.
    virtual IUDFSettings* Clone() = 0;                                       // slot 5
    // Only the six revisions of the table.
    virtual bool SetRevision(std::int32_t revision) = 0;                     // slot 6
    virtual std::int32_t GetRevision() = 0;                                  // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IUDFSettings() = default;
};

} // namespace orbx
