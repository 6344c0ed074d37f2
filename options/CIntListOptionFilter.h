#pragma once
// A key that allows the values of a list; any other value corrects to the nearest one,
// the earlier of two at the same distance. An empty list corrects every value to the
// default. The default need not be in the list.
#include "options/COptionFilter.h"

#include <vector>

namespace orbx {

class CIntListOptionFilter final : public COptionFilter {
public:
    // Copies count values; count <= 0 gives an empty list.
    CIntListOptionFilter(const std::int32_t* values, std::int32_t count, std::int32_t defaultValue);
    // Copies the values before the first 0, so 0 cannot be a member of a list given so.
    CIntListOptionFilter(const std::int32_t* zeroTerminated, std::int32_t defaultValue);

    std::unique_ptr<COptionFilter> Clone() const override;
    bool IsValid(std::int32_t value) const override;
    std::int32_t Correct(std::int32_t value) const override;
    std::int32_t Default() const override;

private:
    std::vector<std::int32_t> values_;
    std::int32_t default_;
};

} // namespace orbx
