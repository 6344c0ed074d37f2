#pragma once
// The ISO 9660 naming level of a data disc (interface 180): 0 "ISO9660-Level 1",
// 1 "ISO9660-Level 2", 2 "Romeo". Refused names and values leave the level as it was.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IISO9660Settings : public IInterface {
public:
    // A new string of the level's name; null for a level without one.
    virtual IString* GetName() = 0;                                          // slot 3
    // Exact and case-sensitive.
    virtual bool SetName(IString* name) = 0;                                 // slot 4
    // A new independent object of the same level, with one reference.
    virtual IISO9660Settings* Clone() = 0;                                   // slot 5
    // False above 2.
    virtual bool SetLevel(std::uint32_t level) = 0;                          // slot 6
    virtual std::uint32_t GetLevel() = 0;                                    // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IISO9660Settings() = default;
};

} // namespace orbx
