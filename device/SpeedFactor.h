#pragma once
// Speed units: kB/s, or a speed factor, a multiple of the 1x rate of the disc type's category
// (176 CD and any unknown type, 1385 DVD and HD DVD, 4496 BD); the standard write-speed steps
// a measured speed snaps to, the standard speed rows, and the factor a speed measured with one
// disc type corresponds to on another.
#include <cstdint>

namespace orbx {

double KBpsPerSpeedFactor(std::int32_t discType);
double KBpsToSpeedFactor(std::int32_t kbps, std::int32_t discType);
// Truncated.
std::int32_t SpeedFactorToKBps(double factor, std::int32_t discType);

// For CD-R, CD-RW, DVD-RAM and DVD-R to DVD-RW (RO): the standard step nearest the speed's
// factor, as kB/s, when it lies within 0.11 of it (the first step wins a tie), else 0.
// Other disc types: kbps as given.
double SnapToStandardWriteSpeed(std::int32_t discType, double kbps);

// Rows 0 to 40: row k holds the first k values of 1, 2, 4, 6, 8, ... and a closing 0.
constexpr int kStandardSpeedRows = 41;
const std::int32_t* StandardSpeedRow(int row);
const double* StandardSpeedRowF(int row);
// The highest non-empty row whose last value is at most maxFactor; the empty row 0 when none.
const std::int32_t* FindStandardSpeedRow(std::int32_t maxFactor);
const double* FindStandardSpeedRowF(double maxFactor);
// Over zero-terminated lists up to the first empty one (or a null pointer): the first list
// whose largest value is nearer to wanted than every list before it and than wanted itself;
// null when none is.
const std::int32_t* FindNearestSpeedList(const std::int32_t* const* lists, std::int32_t wanted);

// The factor measured with a disc of type `from` as the standard speed expected for type
// `to` (both 0 CD-ROM to 8 DVD+RW), rounded down to a speed drives offer and never below 1.
// Other types have no measured relation: the factor is returned as given.
double ConvertSpeedFactor(std::int32_t from, double factor, std::int32_t to);

} // namespace orbx
