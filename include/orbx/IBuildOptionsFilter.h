#pragma once
// Builds an IOptionsFilter key by key: Begin, the rules, Finish, then GetFilter.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IOptionsFilter;

class IBuildOptionsFilter : public IInterface {
public:
    // Starts a new empty filter; one handed out before stays as it is.
    virtual void Begin() = 0;                                                // slot 3
    // Between Begin and Finish: the key allows min..max (with min > max every value
    // corrects to max and none is allowed). Ignored at any other time.
    virtual void SetRange(std::int32_t key, std::int32_t min, std::int32_t max, std::int32_t defaultValue) = 0;  // slot 4
    // Between Begin and Finish: the key allows the listed values (copied), a value outside
    // corrects to the nearest one. count <= 0 makes an empty list, which corrects every
    // value to the default; null values with a positive count are ignored.
    virtual void SetList(std::int32_t key, const std::int32_t* values, std::int32_t count,
                         std::int32_t defaultValue) = 0;                     // slot 5
    virtual void Finish() = 0;                                               // slot 6
    // The finished filter with a reference for the caller; null before Finish, and null with
    // -120 as the last error when memory ran out for one of its rules.
    virtual IOptionsFilter* GetFilter() = 0;                                 // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IBuildOptionsFilter() = default;
};

} // namespace orbx
