// Session-at-once recording of the CD tables: the cue-sheet start of the MMC drives.
#include "driver/CdRecording.h"

#include <cstring>

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "driver/CueSheet.h"
#include "driver/RecordingCommands.h"
#include "driver/RecordingSectors.h"
#include "driver/SessionTrackList.h"
#include "orbx/WriterCaps.h"
#include "drives/TrackList.h"
#include "orbx/WriteOptions.h"
#include "drives/ScsiDevice.h"

namespace {

using orbx::Ref;

constexpr std::uint32_t kPageDumpBytes = 56;
constexpr int kSendCueSheet = 0x5D;

enum class Calibration { None, Forced, AfterSheet };

struct CueForm {
    bool noControl;
    std::int32_t leadInForm, leadOutForm;
    bool strip;
    Calibration calibration;
};

// The session as the cue-sheet builder reads it.
class SessionCueSource final : public ICueLayoutSource {
public:
    explicit SessionCueSource(orbx::ISession& session) : session_(session) {}
    const orbx::SessionLayout* GetCueLayout() override { return session_.GetLayout(); }
    std::int32_t GetCueSessionNumber() override { return session_.GetNumber(); }

private:
    orbx::ISession& session_;
};

bool acceptedLayout(std::int32_t readMode) { return readMode == 0 || readMode == 2 || readMode == 4; }

void postPage(DriverContext* context, const std::uint8_t* page)
{
    PostPlainMessage(context, FormatHexDump(context, page, kPageDumpBytes, 8));
}

bool beginSaoCueSheet(MediaObject* object, orbx::IInterface* sessionObject, const WriteOptions* options,
                      const CueForm& form)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    context->cueSheetSent = 0;
    Ref<orbx::ISession> session = orbx::queryAs<orbx::ISession>(sessionObject, orbx::iid::Session);
    if (!options || !acceptedLayout(options->readMode) || !session || !context->recorder)
        return false;
    Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(session->GetDisc());

    std::uint8_t* page = nullptr;
    if (!GetWriteParametersPage(context, &page))
        return false;
    postPage(context, page);
    page[2] = static_cast<std::uint8_t>((page[2] & 0xF2) | 2);  // session-at-once; BUFE and test write kept
    page[8] = static_cast<std::uint8_t>(disc ? disc->GetSessionFormat() : 0);
    page[3] = IsLastSessionToFinalize(session.get()) ? 0x00 : 0xC0;  // track mode 0 with it
    std::memset(page + 10, 0, 4);  // packet size
    page[14] = page[15] = 0;       // audio pause
    page[4] &= 0xF0;               // data block type
    postPage(context, page);
    const bool written = SetWriteParametersPage(context, page);
    FreeReply(page);
    if (!written)
        return false;
    if (GetWriteParametersPage(context, &page)) {
        postPage(context, page);
        FreeReply(page);
    }

    std::uint8_t invisible[34];
    if (!MMCReadTrackInformation(context, 0xFF, 1, invisible))
        return false;
    if (form.calibration == Calibration::Forced)
        MMCPerformOPCForced(context);

    context->writeDataMode = form.strip ? 4 : ClampSectorType(options->readMode);
    context->sectorLayout = options->readMode;
    std::uint8_t* sheet = context->recorder->getTransferBuffer();
    SessionCueSource source(*session);
    const std::uint32_t size = BuildCueSheet(object, context->writeDataMode, source, sheet, form.noControl,
                                             form.leadInForm, form.leadOutForm);
    if (size == 0)
        return false;
    std::memcpy(context->cueSheet, sheet, size);
    context->cueSheetLength = static_cast<std::int32_t>(size);

    // MMC-6 6.33 SEND CUE SHEET: the sheet's length in bytes 6-8.
    const std::uint8_t cdb[10] = {kSendCueSheet, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(size >> 8),
                                  static_cast<std::uint8_t>(size), 0};
    if (!ExecuteDriverCommand(context, 10, cdb, size, 1, 0, true)) {
        PostPlainMessage(context, FormatScsiError(context));
        return false;
    }
    context->cueSheetSent = 1;
    context->firstWritePending = 1;
    return true;
}

constexpr CueForm kCue{false, 0x01, 0x01, false, Calibration::None};

} // namespace

bool BeginSAOCue(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoCueSheet(object, session, options, kCue);
}

bool BeginSAOCueNoControl(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoCueSheet(object, session, options, {true, 0x01, 0x01, false, Calibration::None});
}

bool BeginSAOCueLeadIn41(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoCueSheet(object, session, options, {false, 0x41, 0x01, false, Calibration::None});
}

bool BeginSAOCueAutoForms(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoCueSheet(object, session, options, {false, 0xFF, 0xFF, false, Calibration::None});
}

bool BeginSAOCueStripped(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoCueSheet(object, session, options, {false, 0xFF, 0xFF, true, Calibration::None});
}

bool BeginSAOCueForcedOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoCueSheet(object, session, options, {false, 0x01, 0x01, false, Calibration::Forced});
}

bool BeginSAOCueThenOpc(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    const bool started = beginSaoCueSheet(object, session, options, kCue);
    if (DriverContext* context = object ? object->context : nullptr)
        MMCPerformOPCIfNeeded(context);
    return started;
}

namespace {

constexpr std::int32_t kDriveMadePregap = 150;

bool beginSaoLegacy(MediaObject* object, orbx::IInterface* sessionObject, const WriteOptions* options)
{
    DriverContext* context = object ? object->context : nullptr;
    Ref<orbx::ISession> session = orbx::queryAs<orbx::ISession>(sessionObject, orbx::iid::Session);
    if (!context || !context->recorder || !session)
        return false;
    TrackList tracks;
    SessionCueSource source(*session);
    context->cueSheetLength = static_cast<std::int32_t>(
        BuildCueSheet(object, context->writeDataMode, source, context->cueSheet, false, 0x01, 0x01));
    if (!BuildSessionTrackList(context, session.get(), &tracks) || !options || !acceptedLayout(options->readMode))
        return false;
    context->sectorLayout = options->readMode;

    ScsiDevice* recorder = context->recorder;
    WriteParameters parameters{};
    if (recorder->getWriteParameters(0, &parameters) != 0) {
        PostPlainMessage(context, FormatScsiError(context));
        return false;
    }
    parameters.speedCode = -1;  // the drive's maximum
    parameters.blockLength = static_cast<std::uint16_t>(session->GetReadModeBlockSize(options->readMode));
    parameters.testWrite = options->simulate;
    WriterCaps caps{};
    const bool burnProof = object->table && object->table->getWriterCaps &&
                           object->table->getWriterCaps(object, &caps) && caps.burnProof;
    parameters.underrunProtection = burnProof && !options->underrunProtectionOff;
    if (recorder->setWriteParameters(&parameters, 0) != 0) {
        PostPlainMessage(context, FormatScsiError(context));
        return false;
    }
    const bool prepared = recorder->prepareDao(&tracks, IsLastSessionToFinalize(session.get()) ? 0 : 1);
    context->skipBlocks = kDriveMadePregap;
    context->firstWritePending = 0;
    context->cueSheetSent = 1;
    PostPlainMessage(context, FormatScsiError(context));
    return prepared;
}

} // namespace

bool BeginSAOLegacy(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    return beginSaoLegacy(object, session, options);
}

bool BeginSAOLegacyRaw(MediaObject* object, orbx::IInterface* session, const WriteOptions* options)
{
    if (DriverContext* context = object ? object->context : nullptr)
        context->writeDataMode = 2;
    return beginSaoLegacy(object, session, options);
}

bool EndSAOTrackList(MediaObject* object, orbx::IInterface* sessionObject, MediaProgress, void*)
{
    DriverContext* context = object ? object->context : nullptr;
    Ref<orbx::ISession> session = orbx::queryAs<orbx::ISession>(sessionObject, orbx::iid::Session);
    if (!context || !context->recorder)
        return false;
    context->cueSheetSent = 0;
    TrackList tracks;
    if (!session || !BuildSessionTrackList(context, session.get(), &tracks))
        return false;
    context->skipBlocks = 0;
    const bool ended = context->recorder->endDao(&tracks);
    if (!ended)
        PostPlainMessage(context, FormatScsiError(context));
    return ended;
}
