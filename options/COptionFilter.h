#pragma once
// The rule of one option key. A plain class inside the library (no reference count, never
// handed to a host); this base allows every value and has the default 0.
#include <cstdint>
#include <memory>

namespace orbx {

class COptionFilter {
public:
    COptionFilter() = default;
    COptionFilter(const COptionFilter&) = default;
    COptionFilter& operator=(const COptionFilter&) = delete;
    virtual ~COptionFilter() = default;

    // A new rule of the same class and contents.
    virtual std::unique_ptr<COptionFilter> Clone() const;
    virtual bool IsValid(std::int32_t value) const;
    virtual std::int32_t Correct(std::int32_t value) const;
    virtual std::int32_t Default() const;
};

} // namespace orbx
