#include "options/CIntListOptionFilter.h"

namespace orbx {

namespace {

// |a - b| in 32-bit two's complement: both the difference and its magnitude wrap, so
// values 2^31 or more apart come out negative and count as nearer than everything else.
// Unsigned arithmetic keeps every step defined.
std::int32_t wrappedDistance(std::int32_t a, std::int32_t b)
{
    std::uint32_t difference = static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b);
    std::uint32_t magnitude = (difference & 0x80000000u) ? 0u - difference : difference;
    return static_cast<std::int32_t>(magnitude);
}

} // namespace

CIntListOptionFilter::CIntListOptionFilter(const std::int32_t* values, std::int32_t count, std::int32_t defaultValue)
    : default_(defaultValue)
{
    if (values && count > 0)
        values_.assign(values, values + count);
}

CIntListOptionFilter::CIntListOptionFilter(const std::int32_t* zeroTerminated, std::int32_t defaultValue)
    : default_(defaultValue)
{
    if (!zeroTerminated)
        return;
    const std::int32_t* end = zeroTerminated;
    while (*end != 0)
        ++end;
    values_.assign(zeroTerminated, end);
}

std::unique_ptr<COptionFilter> CIntListOptionFilter::Clone() const
{
    return std::make_unique<CIntListOptionFilter>(*this);
}

bool CIntListOptionFilter::IsValid(std::int32_t value) const
{
    return Correct(value) == value;
}

std::int32_t CIntListOptionFilter::Correct(std::int32_t value) const
{
    std::int32_t best = default_;
    std::int32_t bestDistance = 0x7fffffff;
    for (std::int32_t candidate : values_) {
        std::int32_t distance = wrappedDistance(value, candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

std::int32_t CIntListOptionFilter::Default() const
{
    return default_;
}

} // namespace orbx
