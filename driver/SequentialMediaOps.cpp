// The answers of the slots that the sequential and read-only tables fill so that callers need
// not test them, the track state from the track information, and CD audio playback.
#include "driver/ReadMediaOps.h"

#include <cstring>
#include <vector>

#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IEnum.h"
#include "device/DriverCommand.h"
#include "orbx/ICDInfo.h"
#include "driver/MediaBCARecord.h"
#include "driver/RACaps.h"
#include "driver/TrackState.h"

namespace {

constexpr std::uint32_t kStructureFlags = 0x13E;
constexpr std::uint32_t kTrackInfoBytes = 34;

std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

void put32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

bool noData(MediaObject* object, const std::uint8_t* cdb, int length)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    if (ExecuteDriverCommand(context, length, cdb, 0, 2, 0, true))
        return true;
    PostPlainMessage(context, FormatScsiError(context));
    return false;
}

} // namespace

orbx::IEnum* NoFormats(MediaObject*, std::int32_t)
{
    using List = std::vector<orbx::IInterface*>;
    return new (std::nothrow) orbx::CEnumInterfaceCollHolder<List>(List{});
}

bool SequentialRACaps(MediaObject*, RACaps* caps)
{
    if (!caps)
        return false;
    *caps = RACaps{};
    caps->read = 1;
    return true;
}

bool ReadTrackStateFromTrackInfo(MediaObject* object, std::int32_t area, TrackState* state)
{
    if (!state)
        return false;
    *state = TrackState{};
    state->blockSize = 0;
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !context->driver || !context->driver->readCdStructure)
        return true;
    orbx::ICDInfo* info = context->driver->readCdStructure(context, kStructureFlags);
    if (!info)
        return true;
    const std::uint8_t* entries = info->GetTrackInformation();
    const std::uint32_t count = entries ? info->GetTrackCount() : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // MMC-6 6.27 READ TRACK INFORMATION: track number low byte 2, high byte 32.
        const std::uint8_t* entry = entries + std::size_t(i) * kTrackInfoBytes;
        if ((entry[32] << 8 | entry[2]) != area)
            continue;
        state->start = be32(entry + 8);
        state->size = be32(entry + 24);
        state->used = state->start + state->size;
        state->flags[2] = 1;
        state->flags[3] = 1;
        if ((entry[6] & 0x0F) == 1) {
            state->blockSize = 2048;
            state->flags[5] = 1;
        }
        break;
    }
    info->Release();
    return true;
}

bool NoMediaBCAInfo(MediaObject*, MediaBCARecord* record)
{
    if (record)
        *record = MediaBCARecord{};
    return false;
}

bool PlayAudio(MediaObject* object, std::uint32_t lba, std::uint32_t length)
{
    // MMC-6 6.14 PLAY AUDIO (10)
    std::uint8_t cdb[10] = {0x45};
    put32(cdb + 2, lba);
    cdb[7] = static_cast<std::uint8_t>(length >> 8);
    cdb[8] = static_cast<std::uint8_t>(length);
    return noData(object, cdb, 10);
}

bool StopAudio(MediaObject* object) { return PlayAudio(object, 0, 0); }

bool PauseResumeAudio(MediaObject* object, bool resume)
{
    // MMC-6 6.13 PAUSE/RESUME
    const std::uint8_t cdb[10] = {0x4B, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(resume ? 1 : 0)};
    return noData(object, cdb, 10);
}
