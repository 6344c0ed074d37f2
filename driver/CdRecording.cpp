#include "driver/CdRecording.h"

#include <cstring>

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/SpeedFactor.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/DriveWait.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingWaits.h"
#include "driver/TrackWriteCodes.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "drives/ScsiDevice.h"
#include "tavu/ByteReader.h"

namespace {

using orbx::Ref;

constexpr std::uint16_t kAudioPause = 150;
constexpr std::int16_t kKeepMaximumSpeed = -1;  // 0xFFFF
constexpr std::int32_t kMaximumSpeedCode = 99;
constexpr std::uint32_t kPageDumpBytes = 56;

DriverContext* contextOf(MediaObject* object) { return object ? object->context : nullptr; }

void reportError(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

// The multiple of the 1x rate the options ask for; speedFactor 0 takes it from speedKBs.
std::int32_t speedFactorOf(MediaObject* object, const WriteOptions& options)
{
    if (options.speedFactor != 0)
        return options.speedFactor;
    return static_cast<std::int32_t>(orbx::KBpsToSpeedFactor(options.speedKBs, GetMediaDiscTypeIndex(object)));
}

void putBE16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

// Page 0x05 as the drive holds it, freed with the holder.
class WritePage {
public:
    explicit WritePage(DriverContext* context) : context_(context)
    {
        if (context_ && !GetWriteParametersPage(context_, &page_))
            page_ = nullptr;
    }
    ~WritePage() { FreeReply(page_); }
    WritePage(const WritePage&) = delete;
    WritePage& operator=(const WritePage&) = delete;

    explicit operator bool() const { return page_ != nullptr; }
    std::uint8_t& operator[](int i) { return page_[i]; }
    void setWriteType(std::uint8_t keepMask, std::uint8_t type) { page_[2] = (page_[2] & keepMask) | type; }
    void setDataBlockType(std::uint8_t type) { page_[4] = static_cast<std::uint8_t>((page_[4] & 0xF0) | type); }
    void setAudioPause(std::uint16_t blocks) { putBE16(page_ + 14, blocks); }
    void setMultiSession(bool closeDisc)
    {
        page_[3] = static_cast<std::uint8_t>((page_[3] & 0x3F) | (closeDisc ? 0x00 : 0xC0));
    }
    bool write() { return SetWriteParametersPage(context_, page_); }
    // The page as the drive now holds it; the copy is only a check that it settled.
    void readBack()
    {
        std::uint8_t* check = nullptr;
        if (GetWriteParametersPage(context_, &check))
            FreeReply(check);
    }

private:
    DriverContext* context_;
    std::uint8_t* page_ = nullptr;
};

// The drive class's underrun protection for a write: on when the table reports it and the
// options do not switch it off.
std::uint8_t underrunProtection(MediaObject* object, const WriteOptions& options)
{
    WriterCaps caps{};
    if (!object->table || !object->table->getWriterCaps || !object->table->getWriterCaps(object, &caps))
        return 0;
    return caps.burnProof && !options.underrunProtectionOff;
}

bool setupMmc(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options, bool setBufe, bool resetPage,
              bool streamingSpeed, bool performanceSpeed)
{
    std::uint32_t lowestEnd = 0;
    if (Ref<orbx::ICDR> cdr = orbx::queryAs<orbx::ICDR>(disc, orbx::iid::CDR))
        lowestEnd = static_cast<std::uint32_t>(cdr->GetLastSessionEnd());
    return SetupWriteParameters(object, lowestEnd, options, setBufe, resetPage, streamingSpeed, performanceSpeed);
}

bool setWriteOptionsLegacy(MediaObject* object, const WriteOptions* options, bool withUnderrunProtection)
{
    DriverContext* context = contextOf(object);
    if (!context)
        return false;
    context->writeDataMode = 0;
    WriteParameters parameters{};
    if (!options || !context->recorder || context->recorder->getWriteParameters(0, &parameters) != 0)
        return false;
    parameters.testWrite = options->simulate;
    parameters.speedCode = static_cast<std::int16_t>(LegacySpeedCode(speedFactorOf(object, *options)));
    std::uint8_t* capabilities = nullptr;
    if (withUnderrunProtection && GetModePage2AShort(context, &capabilities)) {
        if (capabilities[4] & 0x80)
            parameters.underrunProtection = options->underrunProtectionOff == 0;
        FreeReply(capabilities);
    }
    if (context->recorder->setWriteParameters(&parameters, 0) != 0) {
        reportError(context);
        return false;
    }
    return true;
}

// MMC data block types (page 0x05 byte 4) of a mode-2 track by its block size.
int mode2BlockType(std::int64_t blockSize)
{
    switch (blockSize) {
    case 2048: return 10;
    case 2056: return 11;
    case 2324: return 12;
    case 2332: return 13;
    case 2336: return 9;
    default: return -1;
    }
}

// The data block type of a raw track: its sub-channel as its raw view's sector format tells.
int rawBlockType(orbx::ITrack& track)
{
    Ref<orbx::ITrack> raw = orbx::queryAs<orbx::ITrack>(&track, orbx::iid::RawTrack);
    if (!raw)
        return -1;
    const std::int32_t format = raw->GetSectorFormat();
    return format >= 1 && format <= 3 ? format : 0;
}

// The session's close flag and last track number as "OpenTrack" and "EndTAO" ask them.
struct TrackSessionFacts {
    bool valid = false;
    bool closesDisc = false;
    std::int32_t lastTrackNumber = 0;
};

TrackSessionFacts sessionFacts(orbx::ITrack& track)
{
    TrackSessionFacts facts;
    Ref<orbx::ISession> session = Ref<orbx::ISession>::adopt(track.GetSession());
    if (!session)
        return facts;
    facts.valid = true;
    facts.closesDisc = IsLastSessionToFinalize(session.get());
    if (const std::int32_t count = session->GetTrackCount(); count > 0)
        if (Ref<orbx::ITrack> last = Ref<orbx::ITrack>::adopt(session->GetTrack(count - 1)))
            facts.lastTrackNumber = last->GetTrackNumber();
    return facts;
}

} // namespace

std::int32_t LegacySpeedCode(std::int32_t factor)
{
    switch (factor) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    default: return factor >= 6 && factor <= 80 && factor % 2 == 0 ? factor : kMaximumSpeedCode;
    }
}

bool SetWriteOptionsPlain(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setupMmc(object, disc, options, false, false, false, false);
}

bool SetWriteOptionsBufe(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setupMmc(object, disc, options, true, false, false, false);
}

bool SetWriteOptionsStreaming(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setupMmc(object, disc, options, true, true, true, false);
}

bool SetWriteOptionsReset(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setupMmc(object, disc, options, true, true, false, false);
}

bool SetWriteOptionsStreamingPerformance(MediaObject* object, orbx::IInterface* disc, const WriteOptions* options)
{
    return setupMmc(object, disc, options, true, true, true, true);
}

bool SetWriteOptionsLegacy(MediaObject* object, orbx::IInterface*, const WriteOptions* options)
{
    return setWriteOptionsLegacy(object, options, false);
}

bool SetWriteOptionsLegacyBufe(MediaObject* object, orbx::IInterface*, const WriteOptions* options)
{
    return setWriteOptionsLegacy(object, options, true);
}

bool BeginTAOPage(MediaObject* object, orbx::IInterface*, const WriteOptions*)
{
    WritePage page(contextOf(object));
    if (!page)
        return false;
    page.setWriteType(0xF1, 1);  // track-at-once; BUFE and test write as set
    page.setAudioPause(kAudioPause);
    if (!page.write())
        return false;
    page.readBack();
    return true;
}

bool BeginTAOPageOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    if (!BeginTAOPage(object, session, options))
        return false;
    // Calibration is the drive's business when it asks for it; its outcome does not stop the write.
    MMCPerformOPCIfNeeded(contextOf(object));
    return true;
}

bool OpenTrackMMC(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions* options, bool final,
                  std::uint32_t* reserved, std::uint32_t* firstWriteAddress)
{
    DriverContext* context = contextOf(object);
    Ref<orbx::ITrack> track = orbx::queryAs<orbx::ITrack>(trackObject, orbx::iid::Track);
    if (!context || !options || !track)
        return false;
    WritePage page(context);
    if (!page)
        return false;
    if (reserved)
        *reserved = 0;

    const std::int32_t type = track->GetTrackType();
    std::uint8_t sessionFormat = 0x00;
    int blockType = -1;
    switch (type) {
    case 1:
        blockType = 8;  // mode 1, 2048 bytes
        break;
    case 2:
        sessionFormat = 0x20;  // CD-ROM XA
        blockType = mode2BlockType(track->GetBlockSize());
        break;
    case 3:
        blockType = 0;  // 2352 bytes of audio
        break;
    case 4:
        blockType = rawBlockType(*track);
        if (blockType < 0)
            return false;
        break;
    default:
        return false;
    }
    page[8] = sessionFormat;
    if (blockType >= 0)
        page.setDataBlockType(static_cast<std::uint8_t>(blockType));
    page[3] = static_cast<std::uint8_t>((page[3] & 0xF0) | (track->GetControl() & 0x0F));
    const TrackSessionFacts facts = sessionFacts(*track);
    page.setMultiSession(final && facts.closesDisc);
    if (!page.write())
        return false;
    page.readBack();

    if (!context->driver || !context->driver->waitForCompletion ||
        !context->driver->waitForCompletion(context, 0, 4, nullptr, nullptr, nullptr, nullptr, 0))
        return false;
    std::uint32_t address = 0;
    if (!object->table->getFirstWriteAddress ||
        !object->table->getFirstWriteAddress(object, type, track->GetSectorFormat(), track->GetTrackNumber(),
                                             &address))
        return false;
    if (firstWriteAddress)
        *firstWriteAddress = address;
    context->firstWritePending = 1;
    context->writeDataMode = 4;
    return true;
}

bool OpenTrackLegacy(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions* options, bool final,
                     std::uint32_t* reserved, std::uint32_t* firstWriteAddress)
{
    DriverContext* context = contextOf(object);
    Ref<orbx::ITrack> track = orbx::queryAs<orbx::ITrack>(trackObject, orbx::iid::Track);
    if (!context || !context->recorder || !options || !track)
        return false;
    if (reserved)
        *reserved = 0;
    const std::int32_t type = track->GetTrackType();
    const std::int32_t sectorFormat = track->GetSectorFormat();
    const std::int32_t writeMode = TrackTypeToDevWriteMode(object, type);
    const std::int32_t trackMode = TrackModeFromSectorFormat(object, type, sectorFormat);
    if (writeMode < 0 || trackMode < 0)
        return false;

    ScsiDevice* recorder = context->recorder;
    WriteParameters parameters{};
    if (recorder->getWriteParameters(0, &parameters) != 0)
        return false;
    const std::int32_t number = track->GetTrackNumber();
    parameters.vendorBytes[legacy_track::kTrackNumberByte] = static_cast<std::uint8_t>(number);
    parameters.vendorBytes[legacy_track::kAudioTrackByte] = writeMode == 4;
    parameters.vendorBytes[legacy_track::kClearedByte] = 0;
    parameters.trackMode = static_cast<std::int16_t>(trackMode);
    parameters.blockLength = static_cast<std::uint16_t>(track->GetBlockSize());
    parameters.testWrite = options->simulate;
    parameters.speedCode = kKeepMaximumSpeed;
    parameters.underrunProtection = underrunProtection(object, *options);
    if (recorder->setWriteParameters(&parameters, 0) != 0)
        return false;

    std::uint32_t address = 0;
    if (!object->table->getFirstWriteAddress ||
        !object->table->getFirstWriteAddress(object, type, sectorFormat, number, &address))
        return false;
    const TrackSessionFacts facts = sessionFacts(*track);
    const auto end = static_cast<std::int32_t>(track->GetStart() + track->GetLength());
    const std::int32_t status =
        recorder->writeTrack(static_cast<std::uint8_t>(writeMode), static_cast<std::uint8_t>(trackMode),
                             static_cast<std::uint8_t>(number), 0, 0, end, static_cast<std::int32_t>(address),
                             number == facts.lastTrackNumber, final && facts.closesDisc ? 0 : 1);
    if (status != 0) {
        reportError(context);
        return false;
    }
    if (firstWriteAddress)
        *firstWriteAddress = address;
    context->firstWritePending = 1;
    context->writeDataMode = 4;
    return true;
}

bool EndTAOLegacy(MediaObject* object, orbx::IInterface* sessionObject, MediaProgress, void*)
{
    DriverContext* context = contextOf(object);
    Ref<orbx::ISession> session = orbx::queryAs<orbx::ISession>(sessionObject, orbx::iid::Session);
    if (!context || !context->recorder || !session || session->GetTrackCount() <= 0)
        return false;
    Ref<orbx::ITrack> last = Ref<orbx::ITrack>::adopt(session->GetTrack(session->GetTrackCount() - 1));
    if (!last)
        return false;
    const std::int32_t type = last->GetTrackType();
    const auto writeMode = static_cast<std::uint8_t>(TrackTypeToDevWriteMode(object, type));
    const auto trackMode = static_cast<std::uint8_t>(TrackModeFromSectorFormat(object, type, last->GetSectorFormat()));
    const std::uint8_t flags = IsLastSessionToFinalize(session.get()) ? 0 : 8;
    const std::int32_t status =
        context->recorder->fixation(writeMode, trackMode, flags, static_cast<std::uint8_t>(last->GetTrackNumber()));
    if (context->driver && context->driver->waitForCompletion)
        context->driver->waitForCompletion(context, 1000, 4, nullptr, nullptr, nullptr, nullptr, 0);
    // A fixation the drive refused leaves the disc unclosed: that is a failed write.
    if (status != 0) {
        reportError(context);
        return false;
    }
    return true;
}

bool CloseTrackFlush(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions*, bool, std::uint32_t,
                     std::uint32_t lastTrack)
{
    DriverContext* context = contextOf(object);
    if (!context)
        return false;
    Ref<orbx::ITrack> track = orbx::queryAs<orbx::ITrack>(trackObject, orbx::iid::Track);
    return FlushRecorder(context, track.get(), lastTrack != 0);
}

bool CloseTrackFlushWait(MediaObject* object, orbx::IInterface* trackObject, const WriteOptions* options,
                         bool lastSession, std::uint32_t status, std::uint32_t lastTrack)
{
    return CloseTrackFlush(object, trackObject, options, lastSession, status, lastTrack) &&
           MMCWaitDiscInformation(contextOf(object), 4);
}

bool EndTAOCloseSession(MediaObject* object, orbx::IInterface*, MediaProgress, void*)
{
    DriverContext* context = contextOf(object);
    return context && MMCCloseSession(context);
}

std::int32_t GetCapacityMMC(MediaObject* object)
{
    DriverContext* context = contextOf(object);
    if (!context || !context->recorder)
        return 0;
    WritePage page(context);
    std::uint8_t kept[4] = {};
    if (page) {
        kept[0] = page[2], kept[1] = page[4], kept[2] = page[14], kept[3] = page[15];
        page.setWriteType(0xF0, 1);
        page.setDataBlockType(0);
        page.setAudioPause(kAudioPause);
        page.write();
    }

    std::int32_t free = context->recorder->getFreeBlocks();
    std::uint8_t* info = nullptr;
    if (free == 0 && MMCReadDiscInformation(context, &info, false, true)) {
        // MMC-6 6.22.3 Disc Information.
        tavu::ByteReader disc(info, 34);
        const std::int32_t leadOutStart =
            (disc.u8At(21) * 60 + disc.u8At(22)) * 75 + disc.u8At(23);
        switch (disc.u8At(2) & 3) {
        case 0:  // empty
            free = leadOutStart - 150;
            break;
        case 1: {  // appendable
            std::uint8_t track[34];
            if (MMCReadTrackInformation(context, disc.u8At(6), 1, track) ||
                MMCReadTrackInformation(context, 0xFF, 1, track)) {
                free = static_cast<std::int32_t>(tavu::ByteReader(track, sizeof track).u32BEAt(16));
            } else if (std::uint32_t last = 0; MMCReadCapacity(context, &last)) {
                free = leadOutStart - static_cast<std::int32_t>(last) - 153 - 150;
                // The lead-in and lead-out of a session still to be closed.
                if (((disc.u8At(2) >> 2) & 3) != 1)
                    free -= disc.u8At(4) <= 2 ? 11250 : 6750;
            }
            break;
        }
        default:
            break;
        }
        FreeReply(info);
    }

    if (page) {
        page[2] = static_cast<std::uint8_t>((page[2] & 0xF0) | (kept[0] & 0x0F));
        page[4] = static_cast<std::uint8_t>((page[4] & 0xF0) | (kept[1] & 0x0F));
        page[14] = kept[2], page[15] = kept[3];
        page.write();
    }
    return free;
}

std::int32_t GetCapacityResetPage(MediaObject* object)
{
    DriverContext* context = contextOf(object);
    if (!context || !context->recorder)
        return 0;
    if (WritePage page(context); page) {
        const std::uint8_t bufe = page[2] & 0x40;
        ClearWriteParametersPage(&page[0]);
        page[2] = bufe | 1;
        page.setAudioPause(kAudioPause);
        page.write();
    }
    return context->recorder->getFreeBlocks();
}

std::int32_t GetCapacityLegacy(MediaObject* object)
{
    DriverContext* context = contextOf(object);
    if (!context || !context->recorder)
        return 0;
    WriteParameters parameters{};
    context->recorder->getWriteParameters(0, &parameters);
    parameters.speedCode = kKeepMaximumSpeed;
    context->recorder->setWriteParameters(&parameters, 0);
    return context->recorder->getFreeBlocks();
}

bool GetFirstWriteAddressCD(MediaObject* object, std::int32_t trackType, std::int32_t sectorType,
                            std::int32_t trackNumber, std::uint32_t* address)
{
    DriverContext* context = contextOf(object);
    if (!context || !context->recorder || !address)
        return false;
    const std::int32_t found = context->recorder->getNextWritableAddress(
        TrackTypeToDevWriteMode(object, trackType), TrackModeFromSectorFormat(object, trackType, sectorType), 0,
        trackNumber);
    *address = static_cast<std::uint32_t>(found);
    return found != -1;
}
