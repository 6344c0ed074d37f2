#pragma once
// Which values each option key allows, how other values are corrected and what the default
// is. A key without a rule allows every value and has no default. Filters do not change
// once handed out, so they take no lock.
//
// The destructor is no slot of this interface: a plain filter has it in slot 8, while the
// filter chain (IOptionsFilterChain) puts AddFilter there.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IOptionsFilter : public IInterface {
public:
    virtual bool IsValid(std::int32_t key, std::int32_t value) = 0;          // slot 3
    // Stores the corrected value in out and answers true; a filter that cannot agree on a
    // value answers false and leaves out as it was.
    virtual bool Correct(std::int32_t key, std::int32_t value, std::int32_t* out) = 0;  // slot 4
    // False, out untouched, when the key has no default.
    virtual bool GetDefault(std::int32_t key, std::int32_t* out) = 0;        // slot 5
    virtual std::int32_t GetKeyCount() = 0;                                  // slot 6
    // The keys in ascending signed order; -1 outside 0..GetKeyCount()-1.
    virtual std::int32_t GetKeyAt(std::int32_t index) = 0;                   // slot 7

protected:
    ~IOptionsFilter() = default;
};

} // namespace orbx
