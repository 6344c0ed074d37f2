/*
 * Flushes, verifies and erases random-access discs through the recorder's context and the slots of
 * the media object's own table, which are tested before use. An erase formats the area, writes an
 * empty volume over it, or does both in that order. Each step reports through a relay on the stack
 * that gives it its share of the progress, and guards return the exclusive access and the disc
 * information on early exits. The last two functions build a format enumeration and lay properties
 * over a capability record.
 */
#include "driver/RandomAccessOps.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/CEnumInterfaceCollHolder.h"
#include "orbx/IEnum.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "device/DriverCommand.h"
#include "orbx/IRAAreaFormat.h"
#include "device/MmcDiscInfo.h"
#include "driver/DiscFilesystemAccess.h"
#include "driver/RACaps.h"
#include "driver/RecordingCommands.h"
#include "driver/TrackState.h"

namespace {

constexpr std::uint8_t kVerify10Opcode = 0x2F;
constexpr std::uint8_t kByteCheck = 0x02;
constexpr int kDataOut = 1;
constexpr std::uint32_t kBlockBytes = DiscFilesystemAccess::kBlockBytes;
constexpr std::int32_t kArea = 1;
constexpr std::uint8_t kBackgroundFormatRunning = 2;

// Exclusive access to the drive for the whole erase, given back on every path.
class ExclusiveAccess {
public:
    explicit ExclusiveAccess(DriverContext* context) : context_(context) { set(true); }
    ~ExclusiveAccess() { set(false); }
    ExclusiveAccess(const ExclusiveAccess&) = delete;
    ExclusiveAccess& operator=(const ExclusiveAccess&) = delete;

private:
    void set(bool exclusive)
    {
        // The operation is optional: a drive without it is erased without exclusive access, and
        // nothing is reported.
        if (context_->driver && context_->driver->setExclusiveAccess)
            context_->driver->setExclusiveAccess(context_, exclusive);
    }
    DriverContext* context_;
};

// Progress p of a step becomes offset + p * scale, so phase(50, 0.5, ...) turns 40 into 70. The
// record has to outlive the operation that reports through it.
ProgressRelay phase(double offset, double scale, MediaProgress progress, void* argument)
{
    return ProgressRelay{offset, scale, argument, progress};
}

// The disc information, freed on every path.
struct DiscInformation {
    ~DiscInformation() { FreeReply(bytes); }
    std::uint8_t* bytes = nullptr;
};

// The first full (kind 0) and the first other entry that start a format of their own.
struct ChosenFormats {
    orbx::Ref<orbx::IRAAreaFormat> full;
    orbx::Ref<orbx::IRAAreaFormat> other;
};

// Walks the enumeration once and keeps the first usable entry of each group. Entries with a
// nonzero variant are passed over; kinds 2, 0, 0 with variant 0 leave the first in other and the
// second in full. Without the slot or with an empty list both stay null, which the caller has to
// test.
ChosenFormats chooseFormats(MediaObject* object)
{
    ChosenFormats chosen;
    if (!object->table->enumFormats)
        return chosen;
    auto formats = orbx::Ref<orbx::IEnum>::adopt(object->table->enumFormats(object, kArea));
    while (formats && formats->HasMore()) {
        auto entry = orbx::Ref<orbx::IRAAreaFormat>::adopt(
            static_cast<orbx::IRAAreaFormat*>(formats->Next(orbx::iid::RAAreaFormat)));
        if (!entry || entry->GetVariant() != 0)
            continue;
        orbx::Ref<orbx::IRAAreaFormat>& slot = entry->GetKind() == 0 ? chosen.full : chosen.other;
        if (!slot)
            slot = entry;
    }
    return chosen;
}

// A table without the slot counts as closed, so a disc type that has no session close does not
// fail the erase.
bool closeSession(MediaObject* object, std::int32_t area, ProgressRelay& progress)
{
    return !object->table->closeRaSession ||
           object->table->closeRaSession(object, area, ForwardScaledProgress, &progress);
}

// A relay that keeps the last value it forwarded: a session close that reports nothing (as
// on BD-RE and DVD-RAM) leaves it below 100, and the erase still has to end there.
struct TrackedRelay {
    ProgressRelay relay;
    double last = -1;

    static void forward(void* self, double value)
    {
        auto* tracked = static_cast<TrackedRelay*>(self);
        tracked->last = value;
        ForwardScaledProgress(&tracked->relay, value);
    }
};

} // namespace

bool FlushRATrackRecorder(MediaObject* object)
{
    DriverContext* context = RecorderContextOf(object);
    return context && FlushRecorder(context, nullptr, false);
}

bool CloseRATrackFlush(MediaObject* object, std::int32_t) { return FlushRATrackRecorder(object); }

// The caller has to put the expected data into the transfer buffer beforehand. The address goes
// out high byte first: lba 0x00012345 fills bytes 2 to 5 with 00 01 23 45. The count field has
// room for 65535 blocks at most.
bool VerifyMMC10(MediaObject* object, std::uint32_t lba, std::uint32_t blocks, std::uint32_t blockSize)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    // The blocks go out for comparison: without byte check the drive would only read the
    // disc, and wrong but readable data would pass.
    const std::uint8_t cdb[10] = {kVerify10Opcode,
                                  kByteCheck,
                                  static_cast<std::uint8_t>(lba >> 24),
                                  static_cast<std::uint8_t>(lba >> 16),
                                  static_cast<std::uint8_t>(lba >> 8),
                                  static_cast<std::uint8_t>(lba),
                                  0,
                                  static_cast<std::uint8_t>(blocks >> 8),
                                  static_cast<std::uint8_t>(blocks),
                                  0};
    if (!ExecuteDriverCommand(context, 10, cdb, blocks * blockSize, kDataOut, -1, true)) {
        PostScsiError(context);
        return false;
    }
    return true;
}

bool EraseByFormatting(MediaObject* object, bool quick, MediaProgress progress, void* argument, bool closeAfter)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    ExclusiveAccess exclusive(context);
    const ChosenFormats formats = chooseFormats(object);
    // A quick erase fails when the list holds only full formats; a full erase falls back to the
    // other kind.
    orbx::IRAAreaFormat* chosen = quick ? formats.other.get() : formats.full ? formats.full.get() : formats.other.get();
    if (!chosen || !object->table->formatRaTrack)
        return false;
    ProgressRelay formatting = phase(0, closeAfter ? 0.5 : 1.0, progress, argument);
    if (!object->table->formatRaTrack(object, kArea, chosen, ForwardScaledProgress, &formatting))
        return false;
    DiscInformation info;
    if (!MMCReadDiscInformation(context, &info.bytes, false, true)) {
        PostScsiError(context);
        return false;
    }
    if (!closeAfter)
        return true;
    ProgressRelay closing = phase(50, 0.5, progress, argument);
    // A failed close matters only while the background format still runs.
    if (!closeSession(object, 0, closing) && (info.bytes[7] & 0x03) == kBackgroundFormatRunning) {
        PostScsiError(context);
        return false;
    }
    return true;
}

// The quick argument has no effect here. The order matters: the volume is opened before the track,
// so that a missing or empty volume ends the call with nothing written, and the track is closed
// before the session.
bool EraseByOverwriting(MediaObject* object, bool, MediaProgress progress, void* argument)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    ExclusiveAccess exclusive(context);
    {
        DiscInformation info;
        if (!MMCReadDiscInformation(context, &info.bytes, true, true))
            return false;
        // The low two bits of byte 2 are the disc status, and 0 means an empty disc, which counts
        // as erased already. The inner block frees the reply before the writing starts.
        if ((info.bytes[2] & 0x03) == 0)
            return true;
    }
    MediaOpTable& table = *object->table;
    TrackState state;
    if (!table.readTrackState || !table.readTrackState(object, kArea, &state))
        return false;
    DiscFilesystemAccess volume;
    if (!volume.open() || volume.isAtEnd())
        return false;
    if (!table.openRaTrack || !table.openRaTrack(object, kArea, 0, 0))
        return false;
    std::uint8_t* buffer = context->driver && context->driver->getTransferBuffer
                               ? context->driver->getTransferBuffer(context)
                               : context->recorder->getTransferBuffer();
    const std::int64_t limit = state.start + state.size;
    // Whole blocks only, so a transfer stays within the limit: 65536 bytes would be 32 blocks of
    // 2048.
    const std::uint32_t chunk = table.queryMaxTransferLength ? table.queryMaxTransferLength(object) / kBlockBytes : 0;
    if (!table.write)
        return false;
    ProgressRelay writing = phase(0, 0.7, progress, argument);
    // The share goes by the blocks the volume writes: measured against the whole disc, the
    // few hundred blocks of the volume would leave it nearly empty.
    const std::int64_t toWrite = std::min<std::int64_t>(volume.blocks(), limit);
    bool result = true;
    std::int64_t written = 0;
    while (!volume.isAtEnd()) {
        std::int64_t n = volume.readBlocks(buffer, chunk);
        // The last piece is cut to what still fits: with a limit of 1000 and 992 written, 32
        // blocks read become 8. A further round gets 0 and ends the loop without counting as a
        // failure.
        if (written + n > limit)
            n = limit - written;
        if (n <= 0)
            break;
        if (!table.write(object, static_cast<std::uint32_t>(written), static_cast<std::uint32_t>(n), kBlockBytes,
                         false)) {
            // No return here: the open track still has to be closed below before the failure is
            // passed on.
            result = false;
            break;
        }
        written += n;
        ForwardScaledProgress(&writing, 100.0 * double(written) / double(toWrite));
    }
    if (table.closeRaTrack && !table.closeRaTrack(object, kArea))
        result = false;
    TrackedRelay closing{phase(70, 0.3, progress, argument)};
    if (table.closeRaSession && !table.closeRaSession(object, kArea, TrackedRelay::forward, &closing))
        return false;
    // A close that reported nothing (-1) or stopped at 60 is topped up, and the relay turns 100
    // into 70 + 30. A failed erase never gets this final value.
    if (result && closing.last < 100)
        ForwardScaledProgress(&closing.relay, 100);
    return result;
}

// In the full case the overwriting reports through two relays: half of its writing is 35 of its
// own progress, which arrives as 90 + 35 * 0.1 = 93.5. A failed format ends the erase before
// anything is overwritten.
bool EraseOverwritableDisc(MediaObject* object, bool quick, MediaProgress progress, void* argument)
{
    if (quick)
        return EraseByOverwriting(object, quick, progress, argument);
    ProgressRelay formatting = phase(0, 0.9, progress, argument);
    if (!EraseByFormatting(object, false, ForwardScaledProgress, &formatting, false))
        return false;
    ProgressRelay overwriting = phase(90, 0.1, progress, argument);
    return EraseByOverwriting(object, quick, ForwardScaledProgress, &overwriting);
}

bool EraseByFormattingOnly(MediaObject* object, bool quick, MediaProgress progress, void* argument)
{
    return EraseByFormatting(object, quick, progress, argument, false);
}

bool EraseByFormattingAndClose(MediaObject* object, bool quick, MediaProgress progress, void* argument)
{
    return EraseByFormatting(object, quick, progress, argument, true);
}

// The caller gives up its references in either case: the enumeration takes them over or the loop
// releases them.
orbx::IEnum* EnumerateFormats(std::vector<orbx::IInterface*> entries)
{
    using List = std::vector<orbx::IInterface*>;
    // The allocation comes before the arguments: when it fails, the entries are still here.
    orbx::IEnum* formats = new (std::nothrow) orbx::CEnumInterfaceCollHolder<List>(std::move(entries));
    if (!formats)
        for (orbx::IInterface* entry : entries)
            entry->Release();
    return formats;
}

void ApplyRACapsProperties(MediaObject* object, RACaps* caps)
{
    orbx::IProperties* properties = object ? object->properties : nullptr;
    // A property that exists replaces the field, and a nonzero value, 0.5 too, becomes 1. A
    // missing one leaves what the drive said.
    auto set = [&](const char* name, std::uint8_t& field) {
        float value = 0;
        if (properties && properties->GetFloatA(name, &value))
            field = value != 0;
    };
    set("Caps_Write", caps->write);
    set("Caps_Read", caps->read);
    set("Caps_WriteAndVerify", caps->writeAndVerify);
    set("Caps_Verify", caps->verify);
    // Cleared first because this flag comes from the property alone; a value already in the record
    // does not survive.
    caps->flushAfterWriteBeforeRead = 0;
    set("Caps_FlushAfterWriteBeforeRead", caps->flushAfterWriteBeforeRead);
}
