#pragma once
// One entry of an acceptable-disc-types list (interface 74): an optional type name, an
// optional category name, three yes/no/any states and an optional minimum capacity.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IDiscTypeMask : public IInterface {
public:
    // False when the mask names no category; else the name, referenced.
    virtual bool GetCategoryName(IString** out) = 0;                         // slot 3
    // False when the mask names no type; else the name, referenced.
    virtual bool GetTypeName(IString** out) = 0;                             // slot 4
    // False when the mask sets no minimum (a negative one); else the minimum in blocks.
    virtual bool GetMinimumCapacity(std::int64_t* out) = 0;                  // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6
    // A negative value removes the requirement; 0 is one.
    virtual void SetMinimumCapacity(std::int64_t blocks) = 0;                // slot 7
    // Whether a disc of the named type (and blank or not) could match: a mask with a type
    // name decides by the name and the blank state alone, otherwise the type's category,
    // writable and erasable rules decide with the blank state.
    virtual bool MatchesDiscType(IString* typeName, bool blank) = 0;         // slot 8
    // Whether a disc with these answers matches every requirement of the mask.
    virtual bool MatchesDisc(IString* typeName, IString* categoryName, bool blank, bool writable,
                             bool erasable, std::int64_t capacity) = 0;      // slot 9

protected:
    ~IDiscTypeMask() = default;
};

} // namespace orbx
