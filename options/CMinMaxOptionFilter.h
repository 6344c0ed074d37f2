#pragma once
// A key that allows min..max. With min > max every value corrects to max and no value is
// allowed: the correction raises to min first and cuts to max last.
#include "options/COptionFilter.h"

namespace orbx {

class CMinMaxOptionFilter final : public COptionFilter {
public:
    CMinMaxOptionFilter(std::int32_t min, std::int32_t max, std::int32_t defaultValue)
        : min_(min), max_(max), default_(defaultValue) {}

    std::unique_ptr<COptionFilter> Clone() const override;
    bool IsValid(std::int32_t value) const override;
    std::int32_t Correct(std::int32_t value) const override;
    std::int32_t Default() const override;

private:
    std::int32_t min_;
    std::int32_t max_;
    std::int32_t default_;
};

} // namespace orbx
