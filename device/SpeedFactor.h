#pragma once
// Speed factors: kB/s over the 1x rate of a disc type's category, and the factor a speed
// measured with one disc type corresponds to on another.
#include <cstdint>

namespace orbx {

// kB/s over 176 (CD), 1385 (DVD, HD DVD) or 4496 (BD); 0 for an unknown disc type.
double KBpsToSpeedFactor(std::int32_t discType, double kbps);

// The factor measured with a disc of type `from` as the standard speed expected for type
// `to` (both 0 CD-ROM to 8 DVD+RW), rounded down to a speed drives offer and never below 1.
// Other types have no measured relation: the factor is returned as given.
double ConvertSpeedFactor(std::int32_t from, double factor, std::int32_t to);

} // namespace orbx
