#pragma once
// File times as the project's nodes take them: the UTC instant with the zone offset that
// applied on that date, not today's, so that a reader turning the recorded local time back
// gets the source's UTC time on either side of a daylight-saving change.
#include "orbx/FileTimeValue.h"

#include <windows.h>

namespace host {

orbx::FileTimeValue fileTimeValueOf(const FILETIME& utc);

} // namespace host
