#include "options/CMinMaxOptionFilter.h"

namespace orbx {

std::unique_ptr<COptionFilter> CMinMaxOptionFilter::Clone() const
{
    return std::make_unique<CMinMaxOptionFilter>(*this);
}

bool CMinMaxOptionFilter::IsValid(std::int32_t value) const
{
    return min_ <= value && value <= max_;
}

std::int32_t CMinMaxOptionFilter::Correct(std::int32_t value) const
{
    std::int32_t raised = value > min_ ? value : min_;
    return raised < max_ ? raised : max_;
}

std::int32_t CMinMaxOptionFilter::Default() const
{
    return default_;
}

} // namespace orbx
