#include "disc/SectorConversion.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

namespace orbx {

namespace {

// Blocks that a converter of a track or a form-2 stream takes from its source per read, and
// that its byte stream asks of it per refill, so that the source is read in these runs.
constexpr std::uint32_t kTrackBlocksPerRead = 26;
// Blocks per read of a session piece whose stream asks for no granularity.
constexpr std::uint32_t kSessionBlocksPerRead = 256;

Ref<IManager> libraryManager()
{
    return Ref<IManager>::adopt(ORBX_GetMan());
}

// The three block layouts a read mode stands for: 0 raw, 1 raw with sub-channel, 4 user data.
ReadMode baseReadMode(ReadMode mode)
{
    switch (mode) {
    case 0:
    case 2:
        return read_mode::Raw;
    case 1:
    case 3:
        return read_mode::RawSub;
    default:
        return read_mode::UserData;
    }
}

// The format whose blocks a stream in the read mode holds.
SectorFormat formatOfReadMode(ReadMode mode)
{
    switch (baseReadMode(mode)) {
    case read_mode::Raw:
        return sector_format::Raw;
    case read_mode::RawSub:
        return sector_format::RawSubAlt;
    default:
        return sector_format::Mode1;
    }
}

IBlockReadStream* sameStream(IBlockReadStream* stream)
{
    stream->AddRef();
    return stream;
}

std::uint32_t sessionBlocksPerRead(IBlockReadStream* piece)
{
    std::uint64_t granularity = piece->GetReadGranularity();
    if (granularity == kNoReadGranularity || granularity == 0 || granularity > UINT32_MAX)
        return kSessionBlocksPerRead;
    return static_cast<std::uint32_t>(granularity);
}

} // namespace

IBlockReadStream* CreateSectorFormatConverter(IBlockReadStream* stream, SectorFormat format, ReadMode mode,
                                              bool fromReadMode, IStatusDevice* sd)
{
    if (!stream)
        return nullptr;
    if (mode == read_mode::UserData && (format == sector_format::Mode1 || format == sector_format::Mode2Form1))
        return sameStream(stream);
    Ref<IManager> manager = libraryManager();
    if (!manager)
        return nullptr;
    std::int32_t head = 0, tail = 0;
    if (!GetSectorFormatCut(format, mode, &head, &tail)) {
        // The blocks stand in for what the result is said to hold: blocks of the read mode,
        // or of the format when the result is in the format.
        std::int32_t blockSize = GetReadModeBlockSize(mode);
        if (fromReadMode && GetSectorFormatBlockSize(format) > 0)
            blockSize = GetSectorFormatBlockSize(format);
        return manager->CreateNullBlockStream(static_cast<std::uint64_t>(blockSize), stream->GetBlockCount(), sd);
    }
    if (head == 0 && tail == 0)
        return sameStream(stream);
    if (fromReadMode) {
        head = -head;
        tail = -tail;
    }
    return manager->CreateConverterBlockReadStream(stream, head, tail, kTrackBlocksPerRead, nullptr, nullptr, sd);
}

IBlockReadStream* ConvertTrackStreamReadMode(IBlockReadStream* stream, ReadMode from, ReadMode to,
                                             IStatusDevice* sd)
{
    if (!stream)
        return nullptr;
    if (from == to)
        return sameStream(stream);
    SectorFormat format = sector_format::Mode1;
    switch (baseReadMode(to)) {
    case read_mode::Raw:
        format = sector_format::Raw;
        break;
    case read_mode::RawSub:
        format = sector_format::RawSub;
        break;
    default:
        break;
    }
    return CreateSectorFormatConverter(stream, format, from, true, sd);
}

IReadStream* CreateTrackStreamInFormat(IReadStream* stream, SectorFormat format, ReadMode mode, bool fromReadMode,
                                       IStatusDevice* sd)
{
    const std::int32_t blockSize = fromReadMode ? GetReadModeBlockSize(mode) : GetSectorFormatBlockSize(format);
    Ref<IManager> manager = libraryManager();
    // A format without a block size cannot be cut into blocks.
    if (!stream || blockSize <= 0 || !manager)
        return nullptr;
    auto blocks = Ref<IBlockReadStream>::adopt(
        manager->CreateNormal2BlockStream(stream, static_cast<std::uint32_t>(blockSize), sd));
    if (!blocks)
        return nullptr;
    auto converted =
        Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(blocks.get(), format, mode, fromReadMode, sd));
    if (!converted)
        return nullptr;
    return manager->CreateBlock2NormalReadStream(converted.get(), kTrackBlocksPerRead, sd);
}

IReadStream* CreateForm2PayloadStream(IReadStream* stream, SectorFormat format, IStatusDevice* sd)
{
    // In front of the form-2 user data: sync, header and sub-header of a raw sector, or the
    // sub-header of what follows the header; behind it the 4-byte EDC.
    std::int32_t head = 0;
    switch (format) {
    case sector_format::Raw:
        head = 24;
        break;
    case sector_format::Mode2:
    case sector_format::Mode2Alt:
    case sector_format::Mode2Alt2:
        head = 8;
        break;
    case sector_format::Mode2Form2:
        head = 0;
        break;
    default:
        return nullptr;
    }
    constexpr std::int32_t kEdc = 4;
    Ref<IManager> manager = libraryManager();
    if (!stream || !manager)
        return nullptr;
    auto blocks = Ref<IBlockReadStream>::adopt(manager->CreateNormal2BlockStream(
        stream, static_cast<std::uint32_t>(GetSectorFormatBlockSize(format)), sd));
    if (!blocks)
        return nullptr;
    auto payload = Ref<IBlockReadStream>::adopt(manager->CreateConverterBlockReadStream(
        blocks.get(), -head, -kEdc, kTrackBlocksPerRead, nullptr, nullptr, nullptr));
    if (!payload)
        return nullptr;
    return manager->CreateBlock2NormalReadStream(payload.get(), kTrackBlocksPerRead, sd);
}

IBlockReadStream* ConvertSessionAreaStream(IBlockReadStream* piece, ReadMode mode, TrackType type,
                                           SectorFormat target, bool zeroFallback, IStatusDevice* sd)
{
    if (!piece)
        return nullptr;
    Ref<IManager> manager = libraryManager();
    if (!manager)
        return nullptr;
    const SectorFormat source = formatOfReadMode(mode);

    // head and tail are what the piece's blocks gain (negative: lose).
    std::int32_t head = 0, tail = 0;
    bool convertible = false;
    auto toReadMode = [&](ReadMode goal) { convertible = GetSectorFormatCut(source, goal, &head, &tail); };
    // Mode-2 data are cut out of the blocks as read, the way a track's converter does from
    // its read mode.
    auto cutOutOfMode2 = [&] {
        convertible = GetSectorFormatCut(target, baseReadMode(mode), &head, &tail);
        head = -head;
        tail = -tail;
    };
    switch (target) {
    case sector_format::Raw16:
        convertible = GetSectorFormatCut(source, read_mode::Raw, &head, &tail);
        tail += 16;
        break;
    case sector_format::RawSub:
    case sector_format::RawSubAlt:
        toReadMode(read_mode::RawSub);
        break;
    case sector_format::Mode1:
        if (type == track_type::Mode1)
            toReadMode(read_mode::UserData);
        break;
    case sector_format::Mode2Form1:
        // Form-1 user data sit 8 bytes further in than mode-1 user data.
        if (type == track_type::Mode1)
            toReadMode(read_mode::UserData);
        else if (type == track_type::Mode2)
            cutOutOfMode2();
        break;
    case sector_format::Audio:
        if (type == track_type::Audio)
            toReadMode(read_mode::Raw);
        break;
    case sector_format::RawNoSize:
    case sector_format::Raw:
        toReadMode(read_mode::Raw);
        break;
    case sector_format::Mode2:
    case sector_format::Mode2Form1Sub:
    case sector_format::Mode2Form2:
    case sector_format::Mode2Alt:
    case sector_format::Mode2Alt2:
        if (type == track_type::Mode2)
            cutOutOfMode2();
        break;
    default:
        break;
    }

    if (!convertible) {
        if (!zeroFallback)
            return nullptr;
        return manager->CreateNullBlockStream(
            static_cast<std::uint64_t>(GetSectorFormatBlockSize(target)), piece->GetBlockCount(), sd);
    }
    if (head == 0 && tail == 0)
        return sameStream(piece);
    return manager->CreateConverterBlockReadStream(piece, head, tail, sessionBlocksPerRead(piece), nullptr, nullptr,
                                                   sd);
}

} // namespace orbx
