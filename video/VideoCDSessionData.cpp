#include "video/VideoCDSessionData.h"

#include "orbx/IManager.h"
#include "fs/XAStreams.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <stdexcept>

namespace orbx {

namespace {

constexpr std::uint32_t SectorBytes = 2336;
constexpr std::uint32_t Form1Bytes = 2048;
constexpr std::uint32_t Form2Bytes = 2324;
constexpr std::int32_t HeaderBytes = 16;

// Sub-header flags of the parts (see fs/CXABaseReadStream.h): the filler is form 1 without
// end of file; pregaps are form 2; fills are real-time form 2; the MPEG data carries the
// coding values of its disc kind and the end-of-record bit on its last sector.
constexpr std::uint32_t FillerFlags = 0x08;
constexpr std::uint32_t PregapFlags = 0x0A;
constexpr std::uint32_t FillFlags = 0x8A;
constexpr std::uint32_t VcdMpegFlags = 0x68E;
constexpr std::uint32_t SvcdMpegFlags = 0xA8E;

} // namespace

Ref<IBlockReadStream> CreateVideoCDSessionStream(IManager* manager, const VideoCDLayout& layout,
                                                 IReadStream* volume, const std::vector<IReadStream*>& tracks,
                                                 IStatusDevice* status)
{
    if (!volume || tracks.size() != layout.tracks().size())
        throw std::invalid_argument("a video-CD session needs the volume and one stream per track");
    const std::uint64_t volumeSectors = (volume->GetSize() + SectorBytes - 1) / SectorBytes;
    const std::uint32_t filler = VideoCDLayout::FillerSectors(volumeSectors);

    std::vector<Ref<IReadStream>> parts;
    bool made = true;
    auto zeros = [&](std::uint64_t bytes) {
        Ref<IReadStream> z = Ref<IReadStream>::adopt(manager->CreateNullStream(bytes, status));
        made = made && z;
        return z;
    };
    auto xa = [&](std::uint64_t sectors, std::uint32_t userBytes, std::uint32_t flags, std::uint32_t file) {
        if (sectors == 0)
            return;
        Ref<IReadStream> z = zeros(sectors * userBytes);
        if (z)
            parts.push_back(Ref<IReadStream>::adopt(CreateXAReadStream(z.get(), flags, std::uint8_t(file))));
    };

    parts.push_back(zeros(std::uint64_t(VideoCDLayout::Pregap) * SectorBytes));
    parts.push_back(Ref<IReadStream>(volume));
    xa(filler, Form1Bytes, FillerFlags, 0);
    const std::uint32_t mpegFlags = IsSuperVideoCD(layout.kind()) ? SvcdMpegFlags : VcdMpegFlags;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        const VideoCDTrackPlan& t = layout.tracks()[k];
        xa(VideoCDLayout::Pregap, Form2Bytes, PregapFlags, 0);
        xa(t.frontFill, Form2Bytes, FillFlags, t.fillFile);
        if (t.source.packets > 0 && tracks[k])
            parts.push_back(Ref<IReadStream>::adopt(CreateXAMPEGReadStream(
                tracks[k], std::uint64_t(t.source.packets) * Form2Bytes, mpegFlags, std::uint8_t(t.sectorFile))));
        xa(t.rearFill, Form2Bytes, FillFlags, t.fillFile);
    }
    if (!made)
        return {};

    std::vector<IReadStream*> raw;
    raw.reserve(parts.size());
    for (const auto& p : parts)
        raw.push_back(p.get());
    Ref<IReadStream> all =
        Ref<IReadStream>::adopt(manager->CreateConcatReadStream(raw.data(), std::uint32_t(raw.size()), status));
    if (!all)
        return {};
    Ref<IBlockReadStream> sectors =
        Ref<IBlockReadStream>::adopt(manager->CreateNormal2BlockStream(all.get(), SectorBytes, status));
    if (!sectors)
        return {};
    static const std::uint8_t zeroHead[HeaderBytes] = {};
    return Ref<IBlockReadStream>::adopt(
        manager->CreateConverterBlockReadStream(sectors.get(), HeaderBytes, 0, 1, zeroHead, nullptr, status));
}

} // namespace orbx
