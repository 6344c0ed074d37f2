#pragma once
// Session records in storage of their own, for the library's builders of them.
#include "orbx/SessionLayout.h"

#include <cstdint>
#include <memory>

namespace orbx {

struct SessionLayoutDeleter {
    void operator()(SessionLayout* layout) const;
};
// A record in storage of its own, of GetLayoutSize(trackCount) bytes.
using SessionLayoutPtr = std::unique_ptr<SessionLayout, SessionLayoutDeleter>;

// A record of trackCount tracks with the defaults: read mode 0, block size 2352, no lead-in,
// sub-channel setting 0; track i mode 4, pregap 150, start 600 x i, length 600, sector
// format 0, control 4, number i + 1. Throws tavu::CInvalidArgError above
// kMaxSessionLayoutTracks.
SessionLayoutPtr MakeDefaultLayout(std::uint32_t trackCount);

// A copy of the header and the first trackCount entries (none for a negative count).
SessionLayoutPtr CopyLayout(const SessionLayout& layout);

} // namespace orbx
