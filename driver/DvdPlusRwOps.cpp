/*
 * Serves the disc-level operations of DVD+RW: formatting, opening for random writes, closing,
 * capabilities and track state. Formatting rests on ChooseDvdPlusRwFormat, which turns the drive's
 * capacity list into one 8-byte descriptor; its block count is then offered as format entries,
 * sent with FORMAT UNIT or reported as a size. The background format status from the disc
 * information decides whether a restart entry is offered and how much of the disc counts as
 * written. Opening reaches the enumeration and format steps through the media object's table, so
 * the variants installed there are the ones that run. No state is kept here between calls; each
 * operation asks the drive anew.
 */
#include "driver/DvdPlusRwOps.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "device/CRAAreaFormat.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcFormat.h"
#include "device/MmcSpeeds.h"
#include "driver/RACaps.h"
#include "driver/RandomAccessOps.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingWaits.h"
#include "driver/TrackState.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint8_t kFormatType = 0x26;
// The format type occupies bits 7-2 of descriptor byte 4, so 26h is sent as 98h with the two low
// bits zero.
constexpr std::uint8_t kFormatTypeByte = kFormatType << 2;
constexpr std::int32_t kArea = 1;
constexpr std::uint32_t kBlockBytes = 2048;
constexpr std::uint32_t kBlockingFactor = 16;
constexpr int kDvdPlusRwFeature = 0x2A;
// 8 bytes of header, 4 of descriptor header and 4 of data make 16, so the first data byte is
// reply[12], which GetRACapsDvdPlusRw reads.
constexpr int kFeatureReplyBytes = 16;  // header, descriptor header and its first four bytes
constexpr int kByTrackNumber = 1;
constexpr std::uint32_t kInvisibleTrack = 0xFF;
// The drive formats in the background; the wait covers a whole disc.
constexpr std::uint32_t kFormatWaitMs = 4'800'000;
constexpr int kFormatWaitPolls = 4'000;
constexpr std::uint32_t kCloseWaitMs = 3'600'000;
constexpr int kCloseWaitPolls = 1'000;
constexpr int kCloseWaitMinutes = 30;
constexpr int kCloseTimeoutSeconds = 3600;
constexpr std::uint32_t kDiscInformationWaitMs = 4;

// Background format status, disc information byte 7 bits 1-0.
enum BackgroundFormat : std::uint8_t { kNoBackgroundFormat, kSuspended, kRunning, kComplete };

void reportText(DriverContext* context, const char* text)
{
    // Without an owner there is nobody to create the string for, and the text is dropped silently.
    if (context->owner)
        PostPlainMessage(context, context->owner->CreateString(text, -1));
}

// READ DISC INFORMATION with the high bytes kept: the disc status and the background format.
struct DiscState {
    // Bits 1-0 of disc information byte 2; 0 is a blank disc, and readTrackState takes any other
    // value as a sign that something was written or formatted.
    std::uint8_t discStatus = 0;
    std::uint8_t backgroundFormat = kNoBackgroundFormat;
};

// On failure the state keeps what it held, so callers must test the result before using it. On
// success both bytes are copied out before the reply is freed, and no pointer into the reply
// survives.
bool readDiscState(DriverContext* context, DiscState* state)
{
    std::uint8_t* info = nullptr;
    if (!MMCReadDiscInformation(context, &info, false, true))
        return false;
    state->discStatus = info[2] & 0x03;
    state->backgroundFormat = info[7] & 0x03;
    FreeReply(info);
    return true;
}

// Writes bytes 0-3 only, big-endian: 2295104 blocks (0x00230540) become 00 23 05 40. Bytes 4-7,
// with the format type and the restart bit, stay as they are, and both formatRaTrack and the
// second try in formatUnit depend on that.
void putBlocks(std::uint8_t descriptor[8], std::uint32_t blocks)
{
    descriptor[0] = static_cast<std::uint8_t>(blocks >> 24);
    descriptor[1] = static_cast<std::uint8_t>(blocks >> 16);
    descriptor[2] = static_cast<std::uint8_t>(blocks >> 8);
    descriptor[3] = static_cast<std::uint8_t>(blocks);
}

std::uint32_t blocksOf(const std::uint8_t descriptor[8])
{
    return tavu::ByteReader(descriptor, 8).u32BEAt(0);
}

// The track size of a track by number; false when the drive does not answer.
bool trackSize(DriverContext* context, std::uint32_t track, std::uint32_t* blocks)
{
    std::uint8_t info[34];
    if (!MMCReadTrackInformation(context, track, kByTrackNumber, info))
        return false;
    *blocks = tavu::ByteReader(info, sizeof info).u32BEAt(24);
    return true;
}

// FORMAT UNIT with the descriptor; a drive that refuses it gets the largest block count once
// more, and only the second refusal counts.
bool formatUnit(DriverContext* context, std::uint8_t descriptor[8], bool immediate)
{
    if (MMCFormatUnitCode1(context, descriptor, immediate))
        return true;
    // The second try changes the caller's descriptor in place but keeps its type byte and restart
    // bit, so a restart stays a restart. Any failure of the first command leads here, not only a
    // refused block count.
    putBlocks(descriptor, 0xFFFFFFFF);
    return MMCFormatUnitCode1(context, descriptor, immediate);
}

bool waitForFormat(DriverContext* context, MediaProgress progress, void* argument)
{
    return WaitDriveBufferEmpty(context, kFormatWaitMs, kFormatWaitPolls, progress, argument, nullptr);
}

orbx::IEnum* enumFormats(MediaObject* object, std::int32_t area, bool formattedForm)
{
    DriverContext* context = RecorderContextOf(object);
    DiscState disc;
    if (!context || !readDiscState(context, &disc) || area != kArea)
        return nullptr;
    std::uint8_t descriptor[8];
    std::uint32_t current = 0;
    bool formatted = false;
    if (!ChooseDvdPlusRwFormat(object, descriptor, &current, &formatted))
        return nullptr;
    // Widened to 64 bits for the entries, though the value comes from a 32-bit field;
    // formatRaTrack can therefore narrow the count of such an entry again without loss.
    const std::uint64_t n = blocksOf(descriptor);
    auto entry = [&](std::uint8_t variant) -> orbx::IInterface* {
        return formattedForm ? new orbx::CRAAreaFormat(1, variant, kBlockBytes, kBlockingFactor, n, 0, n, n, 0)
                             : new orbx::CRAAreaFormat(1, variant, kBlockBytes, kBlockingFactor, n, 0, 0, 0, n);
    };
    std::vector<orbx::IInterface*> entries{entry(0)};
    // A format that is running or complete gets no restart entry. Variant 1 is the mark that
    // openRaTrack looks for and that formatRaTrack turns into descriptor byte 7.
    if (disc.backgroundFormat == kSuspended)
        entries.push_back(entry(1));
    return EnumerateFormats(std::move(entries));
}

bool formatRaTrack(MediaObject* object, orbx::IRAAreaFormat* format, MediaProgress progress, void* argument,
                   bool immediate)
{
    DriverContext* context = RecorderContextOf(object);
    std::uint8_t descriptor[8];
    std::uint32_t current = 0;
    bool formatted = false;
    if (!context || !format || !ChooseDvdPlusRwFormat(object, descriptor, &current, &formatted))
        return false;
    // Only the block count is taken from the entry; the format type comes from the descriptor just
    // chosen, so the drive's capacities must be readable at this moment too.
    putBlocks(descriptor, static_cast<std::uint32_t>(format->GetBlockCount()));
    // The restart of a suspended background format.
    if (format->GetVariant() != 0)
        descriptor[7] = 1;
    return formatUnit(context, descriptor, immediate) && waitForFormat(context, progress, argument);
}

bool openRaTrack(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps,
                 bool alwaysRestart)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return true;
    // Speeds and OPC come before the disc state is asked, so they are applied even when the later
    // steps find nothing to restart or the drive does not answer.
    SetStreamingForWrite(object, area, readKBps, writeKBps);
    MMCPerformOPCIfNeeded(context);
    DiscState disc;
    if (!readDiscState(context, &disc))
        return true;
    if (disc.backgroundFormat != kSuspended && !alwaysRestart)
        return true;
    // Going through the table instead of calling the functions above keeps the enumeration and the
    // format command, with or without Immed, matched to what was installed for this medium. An
    // empty slot simply means no restart.
    MediaOpTable& table = *object->table;
    if (!table.enumFormats || !table.formatRaTrack)
        return true;
    // Adopting takes over the reference that the call returned, so the enumerator and each entry
    // are released on every way out of the loop, including the break.
    auto formats = orbx::Ref<orbx::IEnum>::adopt(table.enumFormats(object, area));
    while (formats && formats->HasMore()) {
        auto entry = orbx::Ref<orbx::IRAAreaFormat>::adopt(
            static_cast<orbx::IRAAreaFormat*>(formats->Next(orbx::iid::RAAreaFormat)));
        if (entry && entry->GetVariant() != 0) {
            // Writing goes on whether the restart took or not: the drive formats ahead of it.
            table.formatRaTrack(object, area, entry.get(), nullptr, nullptr);
            break;
        }
    }
    return true;
}

bool closeWithBufferWait(MediaObject* object, MediaProgress progress, void* argument, bool immediate)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    // Three steps in fixed order: the close is accepted, the buffer drains, the disc information
    // can be read again. A failure ends the sequence, and only a failed buffer wait posts the SCSI
    // error from here.
    if (!(immediate ? MMCCloseSessionImmedOf(context, nullptr)
                    : MMCCloseSessionOf(context, nullptr, kCloseTimeoutSeconds)))
        return false;
    if (!WaitDriveBufferEmpty(context, kCloseWaitMs, kCloseWaitPolls, progress, argument, nullptr)) {
        PostScsiError(context);
        return false;
    }
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool readTrackState(MediaObject* object, std::int32_t area, TrackState* state, bool flag)
{
    if (!state)
        return false;
    *state = TrackState{};
    DriverContext* context = RecorderContextOf(object);
    if (!context || area > kArea)
        return false;
    DiscState disc;
    if (!readDiscState(context, &disc))
        return false;
    // Suspended and running both mean that the format has not covered the disc yet, but flags[1]
    // is set for running alone.
    const bool running = disc.backgroundFormat == kRunning;
    const bool inBackground = disc.backgroundFormat == kSuspended || running;
    state->flags[1] = running;
    std::uint8_t descriptor[8] = {};
    std::uint32_t current = 0;
    bool formatted = false;
    bool usable = false, incomplete = false;
    // After a failed choice the descriptor holds no usable count, so the size must come from track
    // 1 through current. When no format is running, the failure is final and the state stays at
    // its defaults.
    if (!ChooseDvdPlusRwFormat(object, descriptor, &current, &formatted)) {
        // While the format runs, the drive may not list capacities; the track knows the size.
        if (!running || !trackSize(context, 1, &current))
            return false;
        usable = true;
        incomplete = flag;
    } else if (formatted) {
        usable = true;
        incomplete = flag;
    } else if (inBackground || disc.discStatus != 0) {
        // The capacity list still says unformatted, yet a background format has begun or the disc
        // is not blank: the area counts as usable but not fully covered, whatever the flag says.
        usable = incomplete = true;
    } else {
        incomplete = flag;
    }
    for (int i = 3; i <= 6; ++i)
        state->flags[i] = usable;
    // A usable area reports its present capacity; an unformatted one reports the capacity that the
    // chosen format would give it.
    state->size = usable ? current : blocksOf(descriptor);
    // Both conditions are needed. For a formatted disc of 2295104 blocks with a suspended format,
    // the Incomplete form gives flags[0] = 1 and used = 0, while the plain form gives used =
    // 2295104. Once the format is complete, both forms give 2295104.
    if (incomplete && inBackground) {
        state->flags[0] = 1;
        state->used = 0;
    } else {
        state->used = state->size;
    }
    state->maxWriteSpeed = MMCGetMaxWritePerformance(context);
    state->maxReadSpeed = MMCGetMaxReadPerformance(context);
    return true;
}

} // namespace

bool ChooseDvdPlusRwFormat(MediaObject* object, std::uint8_t descriptor[8], std::uint32_t* currentBlocks,
                           bool* formatted)
{
    DriverContext* context = RecorderContextOf(object);
    std::vector<std::uint8_t> reply;
    if (!context || !MMCReadFormatCapacities(context, &reply))
        return false;
    const FormatCapacityList list(reply);
    if (list.count() == 0)
        return false;
    *currentBlocks = list.blocks(0);
    // Entry 0 describes the medium as it is now: type 1 is unformatted, type 2 formatted. Any
    // other type ends the choice with a message, after currentBlocks has been written but with
    // formatted and the descriptor untouched.
    switch (list.descriptorType(0)) {
    case 1:
        *formatted = false;
        break;
    case 2:
        *formatted = true;
        break;
    default: {
        char text[96];
        std::snprintf(text, sizeof text, "READ FORMAT CAPACITIES: descriptor type %u, no medium to format\n",
                      unsigned(list.descriptorType(0)));
        reportText(context, text);
        return false;
    }
    }
    // Starts at 1 because entry 0 is the current capacity, not a format on offer. The first entry
    // of type 26h wins and is copied whole, with the drive's own bytes 5-7.
    for (std::size_t i = 1; i < list.count(); ++i)
        if (list.formatType(i) == kFormatType) {
            std::memcpy(descriptor, list.descriptor(i), 8);
            return true;
        }
    std::uint32_t blocks = 0;
    // Track 0xFF is asked only when track 1 fails. If both fail, the descriptor carries 0 blocks,
    // and formatUnit still has its second try with 0xFFFFFFFF should the drive refuse that.
    if (!trackSize(context, 1, &blocks) && !trackSize(context, kInvisibleTrack, &blocks))
        blocks = 0;
    putBlocks(descriptor, blocks);
    descriptor[4] = kFormatTypeByte;
    descriptor[5] = descriptor[6] = descriptor[7] = 0;
    return true;
}

bool StartDvdPlusRwFormat(MediaObject* object, orbx::IInterface*, const WriteOptions*)
{
    DriverContext* context = RecorderContextOf(object);
    DiscState disc;
    if (!context || !readDiscState(context, &disc))
        return false;
    std::uint8_t descriptor[8];
    std::uint32_t current = 0;
    bool formatted = false;
    // The short-circuit keeps the order: no FORMAT UNIT without a chosen descriptor, and no wait
    // unless the drive accepted the command. The wait reports no progress, since this slot
    // receives no callback.
    return ChooseDvdPlusRwFormat(object, descriptor, &current, &formatted) &&
           formatUnit(context, descriptor, true) && waitForFormat(context, nullptr, nullptr);
}

orbx::IEnum* EnumFormatsDvdPlusRw(MediaObject* object, std::int32_t area) { return enumFormats(object, area, true); }

orbx::IEnum* EnumFormatsDvdPlusRwToFormat(MediaObject* object, std::int32_t area)
{
    return enumFormats(object, area, false);
}

bool FormatRATrackDvdPlusRw(MediaObject* object, std::int32_t, orbx::IRAAreaFormat* format, MediaProgress progress,
                            void* argument)
{
    return formatRaTrack(object, format, progress, argument, true);
}

bool FormatRATrackDvdPlusRwNoImmed(MediaObject* object, std::int32_t, orbx::IRAAreaFormat* format,
                                   MediaProgress progress, void* argument)
{
    return formatRaTrack(object, format, progress, argument, false);
}

bool CloseRASessionDvdPlusRw(MediaObject* object, std::int32_t, MediaProgress progress, void* argument)
{
    DriverContext* context = RecorderContextOf(object);
    return context &&
           MMCCloseTrackSessionImmedWait(context, kCloseSession, 0, kCloseWaitMinutes, progress, argument);
}

bool CloseRASessionImmedBufferWait(MediaObject* object, std::int32_t, MediaProgress progress, void* argument)
{
    return closeWithBufferWait(object, progress, argument, true);
}

bool CloseRASessionBufferWait(MediaObject* object, std::int32_t, MediaProgress progress, void* argument)
{
    return closeWithBufferWait(object, progress, argument, false);
}

bool OpenRATrackDvdPlusRw(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps)
{
    return openRaTrack(object, area, readKBps, writeKBps, false);
}

bool OpenRATrackDvdPlusRwRestart(MediaObject* object, std::int32_t area, std::uint32_t readKBps,
                                 std::uint32_t writeKBps)
{
    return openRaTrack(object, area, readKBps, writeKBps, true);
}

bool OpenRATrackSpeedOnly(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps)
{
    if (DriverContext* context = RecorderContextOf(object)) {
        SetStreamingForWrite(object, area, readKBps, writeKBps);
        MMCPerformOPCIfNeeded(context);
    }
    return true;
}

bool GetRACapsDvdPlusRw(MediaObject* object, RACaps* caps)
{
    if (!caps)
        return false;
    *caps = RACaps{};
    DriverContext* context = RecorderContextOf(object);
    std::uint8_t* reply = nullptr;
    // A drive that does not answer for the feature leaves the capabilities at their defaults, and
    // the properties are still applied afterwards, so they have the last word in both cases.
    if (context && MMCGetFeature(context, kDvdPlusRwFeature, &reply, kFeatureReplyBytes)) {
        caps->read = 1;
        // One bit decides all three: a drive that can write DVD+RW is also reported as able to
        // verify and to write with verification.
        caps->write = caps->verify = caps->writeAndVerify = reply[12] & 0x01;
        FreeReply(reply);
    }
    ApplyRACapsProperties(object, caps);
    return true;
}

bool ReadTrackStateDvdPlusRw(MediaObject* object, std::int32_t area, TrackState* state)
{
    return readTrackState(object, area, state, false);
}

bool ReadTrackStateDvdPlusRwIncomplete(MediaObject* object, std::int32_t area, TrackState* state)
{
    return readTrackState(object, area, state, true);
}
