#include "video/VideoCDTrackPayload.h"

#include "video/CRiffChunkReader.h"
#include "video/VideoManager.h"

#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "disc/SectorConversion.h"
#include "orbx/IReadStream.h"

namespace orbx {

namespace {

constexpr std::uint64_t kRawSectorSize = 2352;

IReadStream* PayloadOf(IReadStream* source, IStatusDevice* status)
{
    CRiffChunkReader riff;
    if (!riff.Parse(source))
        return nullptr;
    // The video side's manager, as everywhere in the family: the host may have given it one
    // of its own.
    IManager* manager = VideoManager();
    if (!manager)
        return nullptr;
    // A sector cut off at the end of the chunk holds no whole user data.
    const std::uint64_t length = riff.data().size / kRawSectorSize * kRawSectorSize;
    auto sectors = Ref<IReadStream>::adopt(
        manager->CreateSectionedReadStream(source, riff.data().start, length, status));
    if (!sectors)
        return nullptr;
    return CreateForm2PayloadStream(sectors.get(), sector_format::Raw, nullptr);
}

} // namespace

IReadStream* OpenVideoCDTrackPayload(IReadStream* source, IStatusDevice* status)
{
    if (!source)
        return nullptr;
    IReadStream* payload = PayloadOf(source, status);
    source->Rewind();
    return payload;
}

} // namespace orbx
