#pragma once
// FORMAT UNIT with a format descriptor of the caller's. Waiting for the end of an immediate
// format is the caller's.
#include <cstdint>

#include "driver/DriverContext.h"

// The 12-byte parameter list (FOV, Immed when asked, one 8-byte descriptor copied unchanged)
// in the transfer buffer; under 1800 s, or the opcode's own time-out when immediate. A
// failure posts its report.
bool MMCFormatUnit(DriverContext* context, const std::uint8_t descriptor[8], int formatCode, bool immediate);
bool MMCFormatUnitCode1(DriverContext* context, const std::uint8_t descriptor[8], bool immediate);
