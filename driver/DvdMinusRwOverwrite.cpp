/*
 * Drives DVD-RW discs through their random-access life: listing and running formats, opening a
 * track for overwriting, closing tracks and sessions, and reporting capabilities and track state.
 * The exported functions are thin slots that fix a flag or two and pass on to shared helpers.
 * ReadRestrictedOverwriteFormat supplies the format descriptor and the formatted state on which
 * formatting, enumeration and track state depend. An overwrite is prepared by writing page 05,
 * calibrating, asking for the first write address and waiting for the drive, in that order. Little
 * state is kept between calls apart from two write marks on the DriverContext, set once a track is
 * open.
 */
#include "driver/DvdMinusRwOverwrite.h"

#include <cstring>
#include <vector>

#include "orbx/IProperties.h"
#include "device/CRAAreaFormat.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcFormat.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "orbx/ITrack.h"
#include "driver/RACaps.h"
#include "driver/RandomAccessOps.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingWaits.h"
#include "driver/TrackState.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint8_t kQuickFormat = 0x15, kQuickGrow = 0x13, kFullFormat = 0x00;
constexpr std::uint32_t kQuickFormatParameter = 16;
// 4,800,000 ms is 80 minutes; over 4000 polls that comes to 1200 ms a poll, the ratio the other
// buffer waits here also keep. Change the two values together.
constexpr std::uint32_t kFormatWaitMs = 4'800'000;
constexpr int kFormatWaitPolls = 4000;
constexpr std::uint32_t kDiscInformationWaitMs = 4;
constexpr int kDvdMinusWriteFeature = 0x2F;
constexpr int kFeatureReplyBytes = 16;
constexpr std::uint8_t kDvdRwBit = 0x02;
constexpr std::uint8_t kLastSessionComplete = 3;
constexpr std::uint32_t kBlockBytes = 2048;
constexpr std::uint32_t kPacketBlocks = 16;
constexpr int kByTrackNumber = 1;

// Posts the error of the command that has just failed and gives false, so a failing path can be a
// single return statement.
bool reported(DriverContext* context)
{
    PostScsiError(context);
    return false;
}

// Most significant byte first, as SCSI fields are laid out: 16 is stored as 00 00 00 10. Writes
// exactly four bytes, so at must have room for them.
void putBE32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// READ TRACK INFORMATION by number: the fields the random-access slots read.
struct TrackInformation {
    bool read = false;
    std::uint8_t bytes[34] = {};

    // The bytes start as zeros and read keeps the command's result; readTrackState tests it before
    // it uses a field.
    TrackInformation(DriverContext* context, std::int32_t track)
    {
        read = MMCReadTrackInformation(context, static_cast<std::uint32_t>(track), kByTrackNumber, bytes);
    }
    // Bit 0 of byte 7 tells whether the address at offset 12 means anything; nextWritable() may be
    // used only when it is set.
    bool nextWritableValid() const { return (bytes[7] & 0x01) != 0; }
    // Takes a byte offset into the reply, not a field number. The furthest offset in use is 24,
    // which ends at byte 27 of the 34.
    std::uint32_t field(int at) const { return tavu::ByteReader(bytes, sizeof bytes).u32BEAt(at); }
    std::uint32_t nextWritable() const { return field(12); }
    std::uint32_t freeBlocks() const { return field(16); }
    std::uint32_t size() const { return field(24); }
};

// The disc information, freed on every path.
struct DiscInformation {
    std::uint8_t* bytes = nullptr;
    // Frees whatever pointer the read left in bytes. Don't copy a DiscInformation: both copies
    // would hand the same pointer to FreeReply.
    ~DiscInformation() { FreeReply(bytes); }
};

// A page copy that goes back to the heap on every path.
struct Page {
    std::uint8_t* bytes = nullptr;
    ~Page() { FreeReply(bytes); }
    // The index is a byte offset within the page and is not checked, so the page must have been
    // fetched with GetWriteParametersPage first.
    std::uint8_t& operator[](int i) { return bytes[i]; }
};

// Page 05 fields (byte 0 is the page code).
constexpr std::uint8_t kBufe = 0x40, kLsV = 0x20, kFixedPackets = 0x20;
// These go into different bytes of the page: track mode in the low half of byte 3, block type in
// the low half of byte 4, link size in byte 5.
constexpr std::uint8_t kDvdTrackMode = 5, kMode1Blocks = 8, kLinkBlocks = 16;
constexpr std::uint16_t kPauseLength = 150;

// Packet size fills bytes 10 to 13. It is 16 for fixed packets and 0 once writeOverwritePage falls
// back to variable ones.
void setPacketSize(Page& page, std::uint32_t blocks) { putBE32(&page[10], blocks); }

// Bytes 14 and 15, high byte first: 150 becomes 00 96.
void setPauseLength(Page& page, std::uint16_t blocks)
{
    page[14] = static_cast<std::uint8_t>(blocks >> 8);
    page[15] = static_cast<std::uint8_t>(blocks);
}

// Each refusal of the page gives up one more of the packet fields, in the order drives are
// known to refuse them; whether the last try is taken, OPC and the next writable address
// decide.
void writeOverwritePage(DriverContext* context, Page& page)
{
    // Reading the page back decides nothing: its result is ignored and again frees the copy on
    // return.
    if (SetWriteParametersPage(context, page.bytes)) {
        Page again;
        GetWriteParametersPage(context, &again.bytes);
        return;
    }
    // The changes add up, because each try edits the page the last one left. If bytes 2, 3 and 5
    // start as 60, 25 and 10 hex, try 0 sends 60, 05, 10, try 1 sends 40, 05, 00, and the last
    // also clears the pause. With the first attempt above, a drive sees the page five times at
    // most.
    for (int change = 0; change < 4; ++change) {
        switch (change) {
        case 0:  // variable packets, the link kept
            page[2] |= kLsV;
            page[5] = kLinkBlocks;
            page[3] &= static_cast<std::uint8_t>(~kFixedPackets);
            setPacketSize(page, 0);
            break;
        case 1:  // no link size
            page[2] &= static_cast<std::uint8_t>(~kLsV);
            page[5] = 0;
            break;
        case 2:  // the same page once more
            break;
        default:
            setPauseLength(page, 0);
            break;
        }
        if (SetWriteParametersPage(context, page.bytes))
            return;
    }
}

// Page 05 for overwriting the track in fixed packets, OPC, the track's next writable address
// into nextWritable, and the drive ready again.
bool setUpOverwriting(MediaObject* object, std::int32_t track, std::uint32_t* nextWritable, bool clearPage)
{
    // object is dereferenced without a test, so callers must first have got a context from
    // RecorderContextOf, as both of them do.
    DriverContext* context = object->context;
    Page page;
    if (!GetWriteParametersPage(context, &page.bytes))
        return reported(context);
    // BUFE is the one setting carried over the clearing, so the drive's underrun protection stays
    // as it was. Without clearPage, the fields not set below keep the drive's own values.
    if (clearPage) {
        const std::uint8_t bufe = page[2] & kBufe;
        ClearWriteParametersPage(page.bytes);
        page[2] |= bufe;
    }
    // Only the write type is replaced and LS_V added; the other high bits stay. 0x42 becomes 0x60.
    page[2] = static_cast<std::uint8_t>((page[2] & ~0x0F) | kLsV);                 // write type 0
    // Bit 4, the copy bit, is kept and the rest rebuilt: 0xC5 becomes 0x25 and 0xD5 becomes 0x35.
    page[3] = static_cast<std::uint8_t>((page[3] & 0x10) | kFixedPackets | kDvdTrackMode);  // multi-session 0
    page[4] = static_cast<std::uint8_t>((page[4] & 0xF0) | kMode1Blocks);
    page[5] = kLinkBlocks;
    setPacketSize(page, kPacketBlocks);
    setPauseLength(page, kPauseLength);
    writeOverwritePage(context, page);
    MMCPerformOPCIfNeeded(context);
    std::uint32_t ignored = 0;
    // Asked only after the page and OPC, so the answer reflects the new settings. A caller that
    // doesn't want the address passes null and the value lands in ignored, but a failure still
    // ends the setup.
    if (!object->table || !object->table->getFirstWriteAddress ||
        !object->table->getFirstWriteAddress(object, 0, 0, track, nextWritable ? nextWritable : &ignored))
        return false;
    return WaitDriveBufferEmpty(context, 60'000, 50, nullptr, nullptr, nullptr);
}

// FORMAT UNIT of the descriptor; a refused one is sent once more with all blocks asked.
bool formatWithRetry(DriverContext* context, std::uint8_t descriptor[8], bool immediate)
{
    // The retry overwrites the first four bytes of the caller's descriptor and leaves the format
    // type and parameter alone, so the buffer may come back changed.
    if (MMCFormatUnitCode1(context, descriptor, immediate))
        return true;
    putBE32(descriptor, 0xFFFFFFFF);
    return MMCFormatUnitCode1(context, descriptor, immediate);
}

bool formatRaTrack(MediaObject* object, orbx::IRAAreaFormat* format, MediaProgress progress, void* argument,
                   bool immediate)
{
    DriverContext* context = RecorderContextOf(object);
    std::uint8_t descriptor[8];
    // blocks and formatted are filled only because the call offers them; the format itself needs
    // nothing but the descriptor.
    std::uint32_t blocks = 0;
    bool formatted = false;
    if (!context || !ReadRestrictedOverwriteFormat(object, descriptor, &blocks, &formatted))
        return false;
    // The drive formats what the type asks for; the count is its own to fill in.
    putBE32(descriptor, 0);
    // The format type sits in the upper six bits of byte 4, so the low two are kept and the type
    // shifted in: 0x54 (15h) becomes 0x4C (13h). A null format counts as variant 0 and gives the
    // quick format.
    if (format && format->GetVariant() != 0)
        descriptor[4] = static_cast<std::uint8_t>((descriptor[4] & 0x03) | kQuickGrow << 2);
    if (!formatWithRetry(context, descriptor, immediate))
        return false;
    // The wait runs with and without Immed. With Immed the command returns while the drive is
    // still formatting, and this is where the time passes and progress is reported.
    return WaitDriveBufferEmpty(context, kFormatWaitMs, kFormatWaitPolls, progress, argument, nullptr);
}

orbx::IEnum* enumFormats(MediaObject* object, std::int32_t area, bool restrictedOverwrite)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context || area != 1)
        return nullptr;
    std::uint8_t descriptor[8];
    std::uint32_t maxBlocks = 0;
    bool formatted = false;
    if (!ReadRestrictedOverwriteFormat(object, descriptor, &maxBlocks, &formatted))
        return nullptr;
    // Widened to 64 bits, as are the sizes and differences worked out from it below. The count
    // comes from the format descriptor, not from maxBlocks.
    const std::uint64_t blocks = tavu::ByteReader(descriptor, 8).u32BEAt(0);
    std::vector<orbx::IInterface*> entries;
    // The second argument tells the two entries apart, 0 here and 1 for the grow. formatRaTrack
    // later chooses the format type by whether the entry's variant is 0.
    entries.push_back(new orbx::CRAAreaFormat(1, 0, kBlockBytes, kPacketBlocks, blocks, 0, 0, 0, blocks));
    if (restrictedOverwrite && formatted) {
        // A track still open for writing can grow the formatted part up to the whole disc.
        // A track that the drive says is larger than its format capacity leaves nothing to
        // grow into: its entry would start past the end with a length wrapped round.
        const TrackInformation track(context, 1);
        if (!track.nextWritableValid() && track.size() <= blocks) {
            // The grow begins where the track ends: with 2,000,000 blocks and a track of
            // 1,500,000, start is 1,500,000 and the length 500,000. A track as large as the
            // capacity gives a length of 0.
            const std::uint64_t start = track.size();
            entries.push_back(new orbx::CRAAreaFormat(1, 1, kBlockBytes, kPacketBlocks, blocks, 0, start, start,
                                                      blocks - start));
        }
    }
    // The entries are raw pointers that nothing here releases; they go to EnumerateFormats with
    // the vector.
    return EnumerateFormats(std::move(entries));
}

// The state of the last session is in bits 2 and 3 of byte 2: 0x0E shifted right by two and masked
// gives 3, complete. On failure the error is posted and *complete is left as it was.
bool lastSessionComplete(DriverContext* context, bool* complete)
{
    DiscInformation info;
    if (!MMCReadDiscInformation(context, &info.bytes, false, true))
        return reported(context);
    *complete = (info.bytes[2] >> 2 & 0x03) == kLastSessionComplete;
    return true;
}

// CLOSE SESSION with Immed or under 1800 s, then the buffer and disc-information waits.
bool closeSessionAndWait(DriverContext* context, MediaProgress progress, void* argument, bool immediate)
{
    // The null session node means no particular session is named. A refused command ends the close
    // before any waiting.
    if (!(immediate ? MMCCloseSessionImmedOf(context, nullptr) : MMCCloseSessionOf(context, nullptr, 1800)))
        return false;
    if (!WaitDriveBufferEmpty(context, 1'200'000, 1000, progress, argument, nullptr))
        return reported(context);
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool closeSessionChecked(MediaObject* object, MediaProgress progress, void* argument, bool immediate)
{
    DriverContext* context = RecorderContextOf(object);
    bool complete = false;
    if (!context || !lastSessionComplete(context, &complete))
        return false;
    // A session already complete counts as success and no command is sent, so calling again does
    // no harm.
    return complete || closeSessionAndWait(context, progress, argument, immediate);
}

// Clears *state before anything else, so no values of an earlier call survive. A false return can
// still leave some fields filled, so callers must go by the result.
bool readTrackState(MediaObject* object, std::int32_t area, TrackState* state, bool restrictedOverwrite)
{
    if (!state)
        return false;
    *state = TrackState{};
    if (area > 1)
        return true;
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    std::uint8_t descriptor[8];
    std::uint32_t maxBlocks = 0;
    bool formatted = false;
    if (!ReadRestrictedOverwriteFormat(object, descriptor, &maxBlocks, &formatted))
        return false;
    // Sequential discs take flags 3 and 5 from the format state alone; restricted overwrite waits
    // for the track information and sets 3 to 6 below.
    if (!restrictedOverwrite) {
        state->flags[3] = state->flags[5] = formatted;
    }
    const TrackInformation track(context, area);
    if (!track.read)
        return false;
    state->size = track.size();
    const bool nwaValid = track.nextWritableValid();
    // With a valid next writable address, that address is the count used. Otherwise it is size
    // less free blocks: 1000 with 200 free gives 800.
    if (nwaValid)
        state->used = track.nextWritable();
    else
        state->used = state->size - static_cast<std::int64_t>(track.freeBlocks());
    // A valid next writable address is enough to set all four flags; without one they follow the
    // format state.
    if (restrictedOverwrite)
        for (int i = 3; i <= 6; ++i)
            state->flags[i] = nwaValid ? 1 : formatted;
    state->maxWriteSpeed = MMCGetMaxWritePerformance(context);
    state->maxReadSpeed = MMCGetMaxReadPerformance(context);
    return true;
}

} // namespace

// descriptor must hold 8 bytes and is required, while maxBlocks and formatted may be null. When
// the result is false, descriptor has not been written.
bool ReadRestrictedOverwriteFormat(MediaObject* object, std::uint8_t descriptor[8], std::uint32_t* maxBlocks,
                                   bool* formatted)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context || !descriptor)
        return false;
    std::vector<std::uint8_t> reply;
    if (!MMCReadFormatCapacities(context, &reply))
        return reported(context);
    const FormatCapacityList list(reply);
    // MMCReadFormatCapacities refuses a list without the current capacity descriptor.
    switch (list.descriptorType(0)) {
    case 1:
        if (formatted)
            *formatted = false;
        break;
    case 2:
    case 3:
        if (formatted)
            *formatted = true;
        break;
    default:
        return reported(context);
    }
    if (maxBlocks)
        *maxBlocks = list.blocks(0);
    // Entry 0 is the current capacity, so the search for formats starts at 1. The first
    // full-format count is only remembered, since a quick-format entry may still follow and takes
    // precedence.
    std::uint32_t fullBlocks = 0;
    bool fullSeen = false;
    for (std::size_t i = 1; i < list.count(); ++i) {
        if (!fullSeen && list.formatType(i) == kFullFormat) {
            fullBlocks = list.blocks(i);
            fullSeen = true;
        }
        // Copied whole, so block count, type and parameter are the drive's own. The first match
        // ends the search.
        if (list.formatType(i) == kQuickFormat) {
            std::memcpy(descriptor, list.descriptor(i), 8);
            return true;
        }
    }
    putBE32(descriptor, fullBlocks);
    // The type goes into the upper six bits: 0x15 shifted left by two is 0x54. The parameter then
    // takes three bytes, high byte first: 00 00 10 for 16.
    descriptor[4] = kQuickFormat << 2;
    descriptor[5] = static_cast<std::uint8_t>(kQuickFormatParameter >> 16);
    descriptor[6] = static_cast<std::uint8_t>(kQuickFormatParameter >> 8);
    descriptor[7] = static_cast<std::uint8_t>(kQuickFormatParameter);
    return true;
}

bool BeginTaoDvdMinusRwRo(MediaObject* object, orbx::IInterface*, const WriteOptions*)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    {
        // Only the success of this read matters. The inner scope frees the reply before the format
        // starts.
        DiscInformation info;
        if (!MMCReadDiscInformation(context, &info.bytes, false, true))
            return reported(context);
    }
    std::uint8_t descriptor[8];
    std::uint32_t blocks = 0;
    bool formatted = false;
    if (!ReadRestrictedOverwriteFormat(object, descriptor, &blocks, &formatted))
        return reported(context);
    // Zero blocks leaves the amount to the drive. Unlike formatRaTrack, a refusal here is final:
    // there is no second try with 0xFFFFFFFF.
    putBE32(descriptor, 0);
    if (!MMCFormatUnitCode1(context, descriptor, true))
        return false;
    return WaitDriveBufferEmpty(context, kFormatWaitMs, kFormatWaitPolls, nullptr, nullptr, nullptr);
}

// trackObject is cast without a check and must really be an ITrack. The unnamed flag has no
// effect.
bool OpenTrackDvdMinusRwRo(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions* options, bool,
                           std::uint32_t* status, std::uint32_t* nextWritable)
{
    DriverContext* context = RecorderContextOf(object);
    auto* track = static_cast<orbx::ITrack*>(trackObject);
    if (!options || !context || !track)
        return false;
    if (status)
        *status = 0;
    // The page isn't cleared first, so fields that setUpOverwriting doesn't touch keep the values
    // the drive holds.
    if (!setUpOverwriting(object, track->GetTrackNumber(), nextWritable, false))
        return false;
    // Set last, so a setup that failed never marks the track as open.
    context->firstWritePending = 1;
    context->writeDataMode = 4;
    return true;
}

orbx::IEnum* EnumFormatsDvdMinusRw(MediaObject* object, std::int32_t area) { return enumFormats(object, area, false); }

orbx::IEnum* EnumFormatsDvdMinusRwRo(MediaObject* object, std::int32_t area) { return enumFormats(object, area, true); }

bool FormatRATrackDvdMinusRw(MediaObject* object, std::int32_t, orbx::IRAAreaFormat* format, MediaProgress progress,
                             void* argument)
{
    return formatRaTrack(object, format, progress, argument, true);
}

bool FormatRATrackDvdMinusRwNoImmed(MediaObject* object, std::int32_t, orbx::IRAAreaFormat* format,
                                    MediaProgress progress, void* argument)
{
    return formatRaTrack(object, format, progress, argument, false);
}

bool CloseRASessionDvdMinusRw(MediaObject* object, std::int32_t, MediaProgress progress, void* argument)
{
    DriverContext* context = RecorderContextOf(object);
    bool complete = false;
    if (!context || !lastSessionComplete(context, &complete))
        return false;
    return complete || MMCCloseTrackSessionImmedWait(context, kCloseSession, 0, 20, progress, argument);
}

// Doesn't look at the last session's state: the close is sent even when that session is already
// complete.
bool CloseRASessionDvdMinusRwImmed(MediaObject* object, std::int32_t, MediaProgress progress, void* argument)
{
    DriverContext* context = RecorderContextOf(object);
    return context && closeSessionAndWait(context, progress, argument, true);
}

bool CloseRASessionDvdMinusRwTimed(MediaObject* object, std::int32_t, MediaProgress progress, void* argument)
{
    DriverContext* context = RecorderContextOf(object);
    return context && closeSessionAndWait(context, progress, argument, false);
}

bool CloseRASessionDvdMinusRwCheckedImmed(MediaObject* object, std::int32_t, MediaProgress progress,
                                          void* argument)
{
    return closeSessionChecked(object, progress, argument, true);
}

bool CloseRASessionDvdMinusRwCheckedTimed(MediaObject* object, std::int32_t, MediaProgress progress,
                                          void* argument)
{
    return closeSessionChecked(object, progress, argument, false);
}

bool OpenRATrackDvdMinusRw(MediaObject* object, std::int32_t area, std::uint32_t readKBps, std::uint32_t writeKBps)
{
    if (!RecorderContextOf(object))
        return false;
    // The streaming speeds are set before the page and calibration, and their result doesn't stop
    // the opening. area then serves as the track number.
    SetStreamingForWrite(object, area, readKBps, writeKBps);
    return setUpOverwriting(object, area, nullptr, true);
}

bool CloseRATrackDvdMinusRw(MediaObject* object, std::int32_t)
{
    DriverContext* context = RecorderContextOf(object);
    return context && FlushRecorder(context, nullptr, false);
}

bool CloseRATrackDvdMinusRwClose(MediaObject* object, std::int32_t area)
{
    DriverContext* context = RecorderContextOf(object);
    if (!context)
        return false;
    // The flush must come first: data still buffered belongs to the track about to be closed.
    if (!FlushRecorder(context, nullptr, false))
        return reported(context);
    // A refused close is reported by the command; the wait tells whether the drive closed.
    MMCCloseTrackSession(context, kCloseTrack, area, 240);
    if (!WaitDriveBufferEmpty(context, 240'000, 200, nullptr, nullptr, nullptr))
        return reported(context);
    return MMCWaitDiscInformation(context, kDiscInformationWaitMs);
}

bool GetRACapsDvdMinusRw(MediaObject* object, RACaps* caps)
{
    if (!caps)
        return false;
    *caps = RACaps{};
    DriverContext* context = RecorderContextOf(object);
    std::uint8_t* reply = nullptr;
    // Having the feature at all is taken as readable. In the reply, 8 bytes of header and 4 of
    // feature header precede the feature's own data, so byte 12 is its first byte, and bit 1 there
    // stands for DVD-RW.
    if (context && MMCGetFeature(context, kDvdMinusWriteFeature, &reply, kFeatureReplyBytes)) {
        caps->read = 1;
        caps->write = caps->verify = (reply[12] & kDvdRwBit) != 0;
        FreeReply(reply);
    }
    // Runs even when the drive gave no feature, on capabilities that are then all at their
    // defaults, and the result is still true.
    ApplyRACapsProperties(object, caps);
    return true;
}

bool ReadTrackStateDvdMinusRw(MediaObject* object, std::int32_t area, TrackState* state)
{
    return readTrackState(object, area, state, false);
}

bool ReadTrackStateDvdMinusRwRo(MediaObject* object, std::int32_t area, TrackState* state)
{
    return readTrackState(object, area, state, true);
}
