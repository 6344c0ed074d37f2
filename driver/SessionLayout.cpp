#include "driver/SessionLayout.h"

#include "tavu/CInvalidArgError.h"

#include <cstring>
#include <new>

namespace orbx {

void SessionLayoutDeleter::operator()(SessionLayout* layout) const
{
    ::operator delete(layout);
}

namespace {

// Raw storage of a record: SessionLayout and its entries are implicit-lifetime types, so the
// allocation holds them as soon as they are written.
SessionLayoutPtr allocate(std::uint32_t trackCount)
{
    if (trackCount > kMaxSessionLayoutTracks)
        throw tavu::CInvalidArgError("trackCount", "MakeDefaultLayout");
    return SessionLayoutPtr(static_cast<SessionLayout*>(::operator new(GetLayoutSize(trackCount))));
}

} // namespace

SessionLayoutPtr MakeDefaultLayout(std::uint32_t trackCount)
{
    SessionLayoutPtr layout = allocate(trackCount);
    layout->readMode = 0;
    layout->blockSize = 2352;
    layout->leadInLength = 0;
    layout->leadInInfo = 0;
    layout->trackCount = static_cast<std::int32_t>(trackCount);
    // The room for one track is filled even without tracks, so no byte of a record is unset.
    std::uint32_t entries = trackCount == 0 ? 1 : trackCount;
    for (std::uint32_t i = 0; i < entries; ++i) {
        SessionTrackEntry& t = layout->track(i);
        t.trackMode = 4;
        t.pregap = 150;
        t.start = static_cast<std::int32_t>(600u * i);
        t.length = 600;
        t.sectorFormat = 0;
        t.control = 4;
        t.number = static_cast<std::int32_t>(i + 1);
    }
    return layout;
}

SessionLayoutPtr CopyLayout(const SessionLayout& layout)
{
    std::uint32_t count = layout.trackCount <= 0 ? 0u : static_cast<std::uint32_t>(layout.trackCount);
    SessionLayoutPtr copy = allocate(count);
    std::memcpy(copy.get(), &layout, GetLayoutSize(count));
    return copy;
}

} // namespace orbx
