#include "options/COptionFilter.h"

namespace orbx {

std::unique_ptr<COptionFilter> COptionFilter::Clone() const
{
    return std::make_unique<COptionFilter>(*this);
}

bool COptionFilter::IsValid(std::int32_t) const
{
    return true;
}

std::int32_t COptionFilter::Correct(std::int32_t value) const
{
    return value;
}

std::int32_t COptionFilter::Default() const
{
    return 0;
}

} // namespace orbx
