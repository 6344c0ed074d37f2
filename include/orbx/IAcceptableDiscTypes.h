#pragma once
// The discs that an image creator's image can go to (interface 75): masks of a type name, a
// category name, three yes/no/any states and a minimum capacity, tried in order; a disc is
// accepted when one matches. In same-disc mode the disc must instead be the other disc.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ICDR;
class IEnum;
class IString;

class IAcceptableDiscTypes : public IInterface {
public:
    virtual bool IsSameDiscRequired() = 0;                                   // slot 3
    // The masks (interface 74) in test order, from the first; the enumerator holds its own
    // references, so later changes of the list do not reach it.
    virtual IEnum* EnumMasks() = 0;                                          // slot 4
    // True when a mask's MatchesDiscType is.
    virtual bool AcceptsDiscType(IString* typeName, bool blank) = 0;         // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6
    // Sets it on every mask now in the list.
    virtual void SetMinimumCapacity(std::int64_t blocks) = 0;                // slot 7
    // In same-disc mode: whether disc is otherDisc's disc in the same drive, masks unasked.
    // Otherwise: whether a mask matches the disc's type object; false without one.
    virtual bool AcceptsDisc(ICDR* disc, ICDR* otherDisc) = 0;               // slot 8
    // Names may be null (any) and compare ignoring case; each state is -1 any, 0 must be
    // false, otherwise must be true; a negative minimum capacity sets no requirement. The
    // names become string objects of the project family's manager, or of the library's
    // manager while the family has none.
    virtual void AddMask(const char* typeName, const char* categoryName, std::int32_t blank,
                         std::int32_t writable, std::int32_t erasable, std::int64_t minimumCapacity) = 0;  // slot 9
    // Also leaves same-disc mode.
    virtual void RemoveAllMasks() = 0;                                       // slot 10
    // An independent copy (new masks sharing the names), with one reference; null when
    // memory runs out.
    virtual IAcceptableDiscTypes* Clone() = 0;                               // slot 11
    virtual void SetSameDiscRequired(bool required) = 0;                     // slot 12

protected:
    ~IAcceptableDiscTypes() = default;
};

} // namespace orbx
