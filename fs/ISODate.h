#pragma once
// The two ECMA-119 date forms of the library's zoned time: the 17-byte form of the volume
// descriptors (8.4.26.1) and the 7-byte form of directory records (9.1.5).
#include "orbx/ZonedTime.h"

#include <cstdint>

namespace orbx {

// The library clock's instant with the machine's zone offset for it.
ZonedTime CurrentZonedTime();

void FormatVolumeDate(std::uint8_t out[17], const ZonedTime& time);
void FormatRecordDate(std::uint8_t out[7], const ZonedTime& time);
// Fields that name no calendar time (an unset all-zero date, month 0, a non-digit) or a
// time past the instant's range give the zero time {0, 0}.
ZonedTime ParseVolumeDate(const std::uint8_t in[17]);
ZonedTime ParseRecordDate(const std::uint8_t in[7]);

} // namespace orbx
