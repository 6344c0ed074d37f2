#include "disc/SessionReadStream.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/SectorConversion.h"
#include "driver/SessionLayout.h"
#include "orbx/IBlockReadStream.h"

#include <vector>

namespace orbx {

namespace {

// A run of blocks of the source, converted into the target format.
Ref<IBlockReadStream> convertedWindow(IManager* manager, IBlockReadStream* source, std::uint64_t first,
                                      std::uint64_t count, std::uint64_t blockSize, ReadMode mode, TrackType type,
                                      SectorFormat target, IStatusDevice* sd)
{
    auto window = Ref<IBlockReadStream>::adopt(
        manager->CreateProjectedBlockStream(source, first, count, count * blockSize, sd));
    if (!window)
        return nullptr;
    return Ref<IBlockReadStream>::adopt(ConvertSessionAreaStream(window.get(), mode, type, target, true, sd));
}

} // namespace

IBlockReadStream* CreateSessionReadStream(IBlockReadStream* source, const SessionLayout* layout,
                                          SectorFormat target, IStatusDevice* sd)
{
    auto manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!source || !layout || !manager)
        return nullptr;
    if (layout->trackCount <= 0)
        return manager->CreateConcatBlockReadStream(nullptr, 0, sd);

    const auto targetBlockSize = static_cast<std::uint64_t>(GetSectorFormatBlockSize(target));
    // Words that count blocks are never negative; addresses may be (a CD's first pregap
    // starts at -150).
    // Records rebuilt from image files leave the block size 0; the source's own blocks
    // then say how many bytes a window holds.
    const std::uint64_t sourceBlockSize = layout->blockSize > 0 ? static_cast<std::uint64_t>(layout->blockSize)
                                                                : source->GetBlockSize();
    const auto leadIn = static_cast<std::uint64_t>(static_cast<std::uint32_t>(layout->leadInLength));
    const ReadMode mode = layout->readMode;
    const auto trackCount = static_cast<std::uint32_t>(layout->trackCount);

    std::vector<Ref<IBlockReadStream>> parts;
    parts.reserve(1 + 2 * std::size_t(trackCount));
    parts.push_back(convertedWindow(manager.get(), source, 0, leadIn, sourceBlockSize, mode,
                                    track_type::RawUnknown, target, sd));

    const SessionTrackEntry& first = layout->track(0);
    // Source block of a disc address: the address less the address of source block 0.
    const std::int64_t base = std::int64_t(first.start) - first.pregap - std::int64_t(leadIn);
    std::int64_t previousEnd = std::int64_t(first.start) - first.pregap;
    for (std::uint32_t i = 0; i < trackCount; ++i) {
        const SessionTrackEntry& track = layout->track(i);
        const std::int64_t start = track.start;
        const auto length = static_cast<std::uint64_t>(static_cast<std::uint32_t>(track.length));
        if (start < previousEnd)
            return nullptr;
        parts.push_back(Ref<IBlockReadStream>::adopt(
            manager->CreateNullBlockStream(targetBlockSize, static_cast<std::uint64_t>(start - previousEnd), sd)));
        parts.push_back(convertedWindow(manager.get(), source, static_cast<std::uint64_t>(start - base), length,
                                        sourceBlockSize, mode, track.trackMode, target, sd));
        previousEnd = start + std::int64_t(length);
    }

    std::vector<IBlockReadStream*> raw;
    raw.reserve(parts.size());
    for (const auto& part : parts) {
        if (!part)
            return nullptr;
        raw.push_back(part.get());
    }
    return manager->CreateConcatBlockReadStream(raw.data(), static_cast<std::uint32_t>(raw.size()), sd);
}

} // namespace orbx
