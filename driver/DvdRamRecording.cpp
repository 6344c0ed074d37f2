/*
 * Answers the DVD-RAM slots of the operation table by asking the drive afresh; nothing is kept
 * here between calls. Two readings carry most of the work: the format capacity list, which
 * supplies the full format for listing, formatting and the track state, and the Random Writable
 * feature, behind the random-access capabilities and the track state. The steps around a
 * sequential write shrink to waits and cache flushes. A format entry comes from EnumFormatsDvdRam
 * and goes to FormatRATrackDvdRam, which looks the descriptor up again and takes only the block
 * count from the entry.
 */
#include "driver/DvdRamRecording.h"

#include <cstring>
#include <vector>

#include "orbx/IProperties.h"
#include "device/CRAAreaFormat.h"
#include "device/DriverCommand.h"
#include "orbx/IRAAreaFormat.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcFormat.h"
#include "device/MmcSpeeds.h"
#include "device/SpeedFactor.h"
#include "driver/RACaps.h"
#include "driver/RandomAccessOps.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingWaits.h"
#include "driver/TrackState.h"
#include "orbx/WriterCaps.h"
#include "tavu/ByteReader.h"

namespace {

constexpr int kDvdRamProfile = 0x12;
constexpr int kRandomWritableFeature = 0x20;
constexpr int kRandomWritableReplyBytes = 24;  // header, descriptor header and its 12 bytes
constexpr std::uint8_t kFullFormat = 0x00;
// Eighty minutes, because the format goes on in the drive after the command itself has returned.
constexpr std::uint32_t kFormatWaitMs = 4'800'000;
constexpr int kFormatWaitPolls = 4000;
constexpr std::uint32_t kDiscInformationWaitMs = 4;
constexpr std::uint32_t kBlockBytes = 2048;
constexpr std::uint32_t kBlockingFactor = 16;
constexpr int kByTrackNumber = 1;

bool reported(DriverContext* context)
{
    PostScsiError(context);
    return false;
}

// Also false for a null object or one without properties, so GetWriterCapsDvdRam can fall back on
// its defaults without checking first.
bool floatProperty(MediaObject* object, const char* name, float* value)
{
    return object && object->properties && object->properties->GetFloatA(name, value);
}

// A missing property leaves the field alone, a present 0 clears it and any other number stores 1.
// Defaults must therefore be set before the call, not after it.
void flag(MediaObject* object, const char* name, std::uint8_t* field)
{
    float value = 0;
    if (floatProperty(object, name, &value))
        *field = value != 0;
}

// The Random Writable feature's descriptor: its current bit and the medium's last block.
struct RandomWritable {
    bool current = false;
    std::uint32_t lastLba = 0;
};

// The result tells only whether the feature was reported; a feature whose current bit is clear
// still gives true. On failure out keeps its initial values and there is no reply to free.
bool readRandomWritable(DriverContext* context, RandomWritable* out)
{
    std::uint8_t* reply = nullptr;
    if (!MMCGetFeature(context, kRandomWritableFeature, &reply, kRandomWritableReplyBytes))
        return false;
    // MMC-6 5.3.12 Random Writable: the descriptor from byte 8 on, Last LBA at its bytes 4-7.
    tavu::ByteReader bytes(reply, kRandomWritableReplyBytes);
    out->current = (bytes.u8At(10) & 0x01) != 0;
    out->lastLba = bytes.u32BEAt(12);
    FreeReply(reply);
    return true;
}

// Most significant byte first whatever the host's byte order: 0x00012345 is stored as 00 01 23 45.
void putBE32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

} // namespace

// A null context or descriptor fails without a report. formatted may be null; otherwise it is
// written before the search, so it can be set although the result is false, while descriptor is
// written only on success.
bool ChooseDvdRamFormat(DriverContext* context, std::uint8_t descriptor[8], bool* formatted)
{
    if (!context || !descriptor)
        return false;
    std::vector<std::uint8_t> reply;
    if (!MMCReadFormatCapacities(context, &reply))
        return reported(context);
    const FormatCapacityList list(reply);
    // Entry 0 describes the medium itself, not a format to choose: type 1 is unformatted, type 2
    // formatted, and with any other type the list is of no use. The search below starts at entry 1
    // for that reason.
    switch (list.descriptorType(0)) {
    case 1:
        if (formatted)
            *formatted = false;
        break;
    case 2:
        if (formatted)
            *formatted = true;
        break;
    default:
        return reported(context);
    }
    for (std::size_t i = 1; i < list.count(); ++i)
        if (list.formatType(i) == kFullFormat) {
            // All 8 bytes are kept because FormatRATrackDvdRam sends them back to the drive. With
            // types 01h, 00h, 00h at entries 1 to 3, entry 2 is taken.
            std::memcpy(descriptor, list.descriptor(i), 8);
            return true;
        }
    return reported(context);
}

bool GetWriterCapsDvdRam(MediaObject* object, WriterCaps* caps)
{
    if (!caps)
        return false;
    // queryFlags is the caller's request inside the record that is about to be cleared, so it is
    // saved and put back.
    const std::uint32_t queryFlags = caps->queryFlags;
    std::memset(caps, 0, sizeof *caps);
    caps->queryFlags = queryFlags;
    DriverContext* context = object ? object->context : nullptr;
    caps->write = context && MMCHasProfile(context, kDvdRamProfile);
    // The property comes after the profile check and overrides it in both directions.
    flag(object, "Caps_Write", &caps->write);
    float value = 0;
    if (floatProperty(object, "Caps_WriteMaxSpeed", &value)) {
        // The integer setting drops the fraction: 2.4 is kept as 2 here and as 2.4 in the
        // floating-point field.
        caps->maxSpeedSetting = static_cast<std::int32_t>(value);
        caps->maxSpeedSettingF = value;
    }
    caps->speedSteps = orbx::FindStandardSpeedRow(caps->maxSpeedSetting);
    caps->settingSpeedSteps = orbx::FindStandardSpeedRowF(caps->maxSpeedSettingF);
    // The measured speed counts whatever the setting says; no row is kept for it.
    if ((queryFlags & 1) && context)
        caps->maxSpeed = GetMaxSpeedFactor(context, kDvdRam);
    flag(object, "Caps_WriteBurnProof", &caps->burnProof);
    caps->dao = caps->quickErase = caps->randomWritable = 1;
    flag(object, "Caps_QuickErase", &caps->quickErase);
    flag(object, "Caps_WriteTAO", &caps->tao);
    flag(object, "Caps_WriteDAO", &caps->dao);
    flag(object, "Caps_WriteSAO", &caps->sao);
    flag(object, "Caps_WriteREALSAO", &caps->realSao);
    flag(object, "Caps_Simulate", &caps->simulate);
    caps->maxTransferLength =
        object && object->table && object->table->queryMaxTransferLength ? object->table->queryMaxTransferLength(object)
                                                                         : 0;
    return true;
}

std::int32_t GetCapacityDvdRam(MediaObject* object)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return 0;
    std::uint8_t* info = nullptr;
    if (!MMCReadDiscInformation(context, &info, false, true))
        return 0;
    // The last track of the last session: low byte 6, high byte 11.
    const std::uint32_t last = std::uint32_t(info[11]) << 8 | info[6];
    // Both bytes must be read before the reply goes. With info[11] = 1 and info[6] = 2 the track
    // asked for is 0x0102, or 258.
    FreeReply(info);
    std::uint8_t track[34];
    if (!MMCReadTrackInformation(context, last, kByTrackNumber, track))
        return 0;
    // Bytes 24 to 27 of the track information hold the track size in blocks, most significant byte
    // first.
    return static_cast<std::int32_t>(tavu::ByteReader(track, sizeof track).u32BEAt(24));
}

bool SetWriteOptionsDvdRam(MediaObject* object, orbx::IInterface*, const WriteOptions*)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    // A drive that does not become ready is reported, and its disc information is then not asked
    // for.
    if (!WaitDriveBufferEmpty(context, 240'000, 200, nullptr, nullptr, nullptr))
        return reported(context);
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool EndSaoDvdRam(MediaObject* object, orbx::IInterface*, MediaProgress, void*)
{
    // The caller's progress callback and argument are not used, so nothing is signalled to it
    // during the flush.
    return MMCSynchronizeCacheImmed(object, 240, nullptr, nullptr);
}

bool CloseTrackDvdRam(MediaObject* object, orbx::IInterface*, const WriteOptions*, bool, std::uint32_t, std::uint32_t)
{
    return MMCSynchronizeCacheImmed(object, 240, nullptr, nullptr);
}

bool OpenTrackDvdRam(MediaObject*, orbx::IInterface*, const WriteOptions*, bool, std::uint32_t*,
                     std::uint32_t* nextWritable)
{
    // The DVD-RAM table answers the first write address slot with false, so the start is given
    // here. status is left as the caller had it.
    if (nextWritable)
        *nextWritable = 0;
    return true;
}

orbx::IEnum* EnumFormatsDvdRam(MediaObject* object, std::int32_t)
{
    std::uint8_t descriptor[8];
    bool formatted = false;
    if (!ChooseDvdRamFormat(RecorderContextOf(object), descriptor, &formatted))
        return nullptr;
    // Bytes 0 to 3 of the descriptor are its block count; the single entry carries that number in
    // each of its block count arguments.
    const std::uint64_t blocks = tavu::ByteReader(descriptor, 8).u32BEAt(0);
    return EnumerateFormats({new orbx::CRAAreaFormat(0, 0, kBlockBytes, kBlockingFactor, blocks, 0, blocks, blocks, 0)});
}

bool FormatRATrackDvdRam(MediaObject* object, std::int32_t, orbx::IRAAreaFormat* format, MediaProgress progress,
                         void* argument)
{
    DriverContext* context = RecorderContextOf(object);
    std::uint8_t descriptor[8];
    bool formatted = false;
    if (!format || !ChooseDvdRamFormat(context, descriptor, &formatted))
        return false;
    // Only bytes 0 to 3 change; bytes 4 to 7 keep the format type and parameter the drive listed.
    // This has to follow ChooseDvdRamFormat, which overwrites the whole descriptor.
    putBE32(descriptor, static_cast<std::uint32_t>(format->GetBlockCount()));
    if (!MMCFormatUnitCode1(context, descriptor, true))
        return false;
    return WaitDriveBufferEmpty(context, kFormatWaitMs, kFormatWaitPolls, progress, argument, nullptr);
}

bool OpenRATrackDvdRam(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps)
{
    // The track counts as opened whatever becomes of the requested speeds.
    SetStreamingForWrite(object, area, readKBps, writeKBps);
    return true;
}

bool GetRACapsDvdRam(MediaObject* object, RACaps* caps)
{
    if (!caps)
        return false;
    *caps = RACaps{};
    DriverContext* context = RecorderContextOf(object);
    RandomWritable feature;
    if (context && readRandomWritable(context, &feature))
        caps->read = caps->write = caps->verify = caps->writeAndVerify = 1;
    // Applied last, and also when the feature is missing, so that the properties have the final
    // word over the drive's answer.
    ApplyRACapsProperties(object, caps);
    return true;
}

bool ReadTrackStateDvdRam(MediaObject* object, std::int32_t area, TrackState* state)
{
    if (!state)
        return false;
    *state = TrackState{};
    DriverContext* context = RecorderContextOf(object);
    RandomWritable feature;
    if (area > 1 || !context || !readRandomWritable(context, &feature))
        return false;
    // Addresses count from 0, so a last block of 4095 means 4096 blocks. Widening before the
    // addition keeps 0xFFFFFFFF from wrapping to 0.
    state->size = state->used = std::int64_t(feature.lastLba) + 1;
    state->flags[2] = feature.current;
    std::uint8_t descriptor[8];
    bool formatted = false;
    // The size and flags[2] are already stored when this fails, so a caller must go by the result
    // and not by the record.
    if (!ChooseDvdRamFormat(context, descriptor, &formatted))
        return false;
    for (int i = 3; i <= 6; ++i)
        state->flags[i] = formatted;
    state->maxWriteSpeed = MMCGetMaxWritePerformance(context);
    state->maxReadSpeed = MMCGetMaxReadPerformance(context);
    return true;
}

bool EraseDiscDvdRam(MediaObject* object, bool quick, MediaProgress progress, void* argument)
{
    return EraseOverwritableDisc(object, quick, progress, argument);
}
