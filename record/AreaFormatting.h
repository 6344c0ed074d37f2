#pragma once
// Formatting a random-access area before an image is written to it: whether the area must be
// formatted for an image of a given length, and which of the formats the medium offers to
// take.
#include "orbx/Ref.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IRAArea;
class IRAAreaFormat;
class IStatusDevice;

// The first entry of formats (after a reset) that gives at least need blocks (compared
// unsigned) and has the given variant and kind; null when none does.
Ref<IRAAreaFormat> FindFormat(IEnum* formats, std::int64_t need, std::uint8_t variant, std::uint8_t kind);

// Formats the area unless it is formatted already with room for need blocks, completely, and
// formatMode (option FormatMode, 0 when not set) is not 1. Mode 2 takes only an entry that
// continues an interrupted format. False after message -65, or -34 when every format the
// medium offers is too small; true after 73 and 74, or when nothing had to be done.
bool FormatAreaForImage(IRAArea* area, std::int64_t need, std::int32_t formatMode, IStatusDevice* sd);

} // namespace orbx
