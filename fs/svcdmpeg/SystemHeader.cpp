// ISO 11172-1 2.4.3.2 system header, judged by the rules of video CDs (one stream per
// system header, fixed buffer bounds) and super video CDs (at most one video and two audio
// streams).
#include "fs/svcdmpeg/CBitReader.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/PackParsing.h"

namespace svcdmpeg {

namespace {

constexpr std::uint32_t VcdRateBound = 3528;  // 75 sectors of 2352 bytes per second, in 50 byte/s
// In the same unit, 348600 bytes per second.
constexpr std::uint32_t SvcdRateBound = 6972;
constexpr std::uint32_t VcdAudioBufferBound = 32; // x 128 bytes: 4 KiB
constexpr std::uint32_t VcdVideoBufferBound = 46; // x 1024 bytes

void CheckEntry(CPacketInfo* rec, std::uint8_t id, std::uint32_t size)
{
    // The bounds are read from the record, so ParseSystemHeader() must fill them before it checks
    // an entry. The size is the raw 13-bit field, compared without its unit.
    const CSystemHeaderInfo& h = *rec->systemHeader;
    switch (id) {
    case 0xC0:
        if (size != VcdAudioBufferBound || h.audioBound != 1)
            rec->flags &= ~flags::VcdStructure;
        break;
    case 0xE0:
        if (size != VcdVideoBufferBound || h.videoBound != 1)
            rec->flags &= ~flags::VcdStructure;
        break;
    case 0xC1:
    case 0xC2:
    case 0xE1:
        rec->flags &= ~flags::VcdStructure;
        break;
    default:
        rec->flags &= ~flags::BothStructures;
        break;
    }
}

} // namespace

void ParseSystemHeader(CPacketInfo* rec, const std::uint8_t* data, std::int32_t length)
{
    // Flags are only ever cleared here, so the caller must have set the candidates beforehand.
    const CBitReader r(data, 0, length * 8);
    const std::int32_t h = std::int32_t(r.GetBits(32, 16));
    // A second system header leaves the first one's data in place and costs both structure flags;
    // a header that claims more bytes than the packet has costs the pack bits instead.
    if (h + 6 > length || rec->systemHeader) {
        rec->flags &= rec->systemHeader ? ~flags::BothStructures : ~flags::PackBits;
        return;
    }
    rec->systemHeader = std::make_unique<CSystemHeaderInfo>();
    CSystemHeaderInfo& info = *rec->systemHeader;
    info.audioBound = std::uint8_t(r.GetBits(72, 6));
    info.videoBound = std::uint8_t(r.GetBits(83, 5));

    const std::uint32_t rateBound = r.GetBits(49, 22);
    // Six fixed bytes and a single three-byte entry make 9, the length of a header that lists one
    // stream.
    if (h != 9 || rateBound != VcdRateBound)
        rec->flags &= ~flags::VcdStructure;
    if (rateBound != SvcdRateBound)
        rec->flags &= ~flags::SvcdStructure;

    const bool fixed = r.Bit(78), csps = r.Bit(79);
    const bool audioLock = r.Bit(80), videoLock = r.Bit(81);
    if (fixed || !audioLock || !videoLock)
        rec->flags &= ~flags::BothStructures;
    if (!csps)
        rec->flags &= ~flags::VcdStructure;

    const auto ab = info.audioBound, vb = info.videoBound;
    // Two audio streams and one video stream, for example, fail this test but pass the next one.
    if (!((ab == 1 && vb == 0) || (ab == 0 && vb == 1)))
        rec->flags &= ~flags::VcdStructure;
    if ((ab == 0 && vb == 0) || ab > 2 || vb > 1)
        rec->flags &= ~flags::SvcdStructure;

    // Entries must end inside the header; a header without room for one has none.
    const std::int32_t headerEnd = h * 8 + 48;
    auto entryFits = [&](int k) { return 96 + 24 * k + 24 <= headerEnd; };
    // The stream id's top bit and the two one bits behind the id mark an entry. Without a first
    // entry the function ends here, but the bounds stored above stay usable.
    if (!entryFits(0) || !r.Bit(96) || r.GetBits(104, 2) != 3) {
        rec->flags &= ~flags::BothStructures;
        return;
    }
    int k = 0;
    // With h = 9 the header ends at bit 120: entry 0 fills bits 96 to 119 and entry 1 no longer
    // fits.
    for (; k < CSystemHeaderInfo::MaxEntries && entryFits(k); ++k) {
        const std::int32_t at = 96 + 24 * k;
        if (!r.Bit(at) || r.GetBits(at + 8, 2) != 3)
            break;
        const std::uint8_t id = std::uint8_t(r.GetBits(at, 8));
        const std::uint32_t size = r.GetBits(at + 11, 13);
        const std::uint32_t unit = r.Bit(at + 10) ? 1024 : 128;
        // The id goes into the top byte and the size in bytes below it: 0xE0 with 46 units of 1024
        // gives 0xE000B800. The largest size, 8191 x 1024, still fits into 24 bits.
        info.entries[k] = std::uint32_t(id) << 24 | ((unit * size) & 0xFFFFFF);
        CheckEntry(rec, id, size);
    }
    info.entryCount = std::int8_t(k);
    if (k >= 2)
        rec->flags &= ~flags::VcdStructure;
}

} // namespace svcdmpeg
