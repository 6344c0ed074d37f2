#include "trackmodel/DiscInformationReplies.h"

#include "tavu/ByteReader.h"

#include <cstddef>
#include <cstdint>

namespace orbx {

DiscInformationReply DiscInformationReply::parse(const std::uint8_t* data)
{
    tavu::ByteReader r(data, kSize);
    DiscInformationReply d;
    d.status = r.u8At(2) & 0x3;
    d.sessionCount = r.u8At(9) << 8 | r.u8At(4);
    d.lastTrackNumber = r.u8At(6);
    if (r.failed())
        return DiscInformationReply();
    return d;
}

TrackInformationReply TrackInformationReply::parse(const std::uint8_t* replies, std::uint32_t count,
                                                   std::uint32_t index)
{
    if (index >= count || count > SIZE_MAX / kSize)
        return TrackInformationReply();
    tavu::ByteReader all(replies, std::size_t(count) * kSize);
    all.skip(std::size_t(index) * kSize);
    tavu::ByteReader r = all.sub(kSize);
    TrackInformationReply t;
    t.number = r.u8At(32) << 8 | r.u8At(2);
    t.session = r.u8At(33) << 8 | r.u8At(3);
    t.control = r.u8At(5) & 0x0F;
    t.blank = (r.u8At(6) & 0x40) != 0;
    t.dataMode = r.u8At(6) & 0x0F;
    t.start = r.u32BEAt(8);
    t.nextWritableAddress = r.u32BEAt(12);
    t.size = r.u32BEAt(24);
    if (r.failed())
        return TrackInformationReply();
    return t;
}

} // namespace orbx
