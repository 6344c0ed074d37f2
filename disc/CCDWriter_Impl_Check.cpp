// The check before a disc write, and erasing. Both work on a whole disc layout and report
// every outcome through the drive's status device.
#include "disc/CCDWriter_Impl.h"

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/Ref.h"
#include "orbx/IRAAreaFormat.h"
#include "device/DriverCommand.h"
#include "device/ScsiBaseDevice.h"
#include "device/SenseInfo.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscType.h"
#include "orbx/IRAArea.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "disc/SectorFormat.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "orbx/IReadStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"

namespace orbx {

namespace {

// Leading values of the messages: the check, the erase.
constexpr std::int32_t kCheck = 2;
constexpr std::int32_t kErase = 25;
constexpr std::int32_t kError = 1, kStatus = 2, kDone = 0;

constexpr std::int32_t kNoNewSession = -44;
constexpr std::int32_t kWriterCapsFailed = -45;
constexpr std::int32_t kNoDiscAtOnce = -33;
constexpr std::int32_t kNoSessionAtOnce = -58;
constexpr std::int32_t kNotMultisession = -30;
constexpr std::int32_t kEmptySession = -29;
constexpr std::int32_t kResetFailed = -37;
constexpr std::int32_t kNoDataStream = -35;
constexpr std::int32_t kPadded = 53;
constexpr std::int32_t kReadFailed = -38;
constexpr std::int32_t kLengthInconsistent = -36;
constexpr std::int32_t kCapacityExceeded = -34;

constexpr std::int32_t kErasing = 78;
constexpr std::int32_t kDiscLost = -61;
constexpr std::int32_t kNotRewritable = -62;
constexpr std::int32_t kBlankFailed = -72;
constexpr std::uint8_t kBlankCommand = 0xA1;
constexpr std::int32_t kEraseFailed = -63;
constexpr std::int32_t kErased = 71;
constexpr std::int32_t kEraseDone = 70;

constexpr std::uint32_t kReadThrough = 1;
constexpr std::uint32_t kStreamProblemsPass = 2;
constexpr std::int32_t kReadPieceBytes = 65536;
constexpr std::int32_t kEraseProgressChannel = 25;

// The disc types that the drive blanks; the other erasable ones are formatted instead.
bool isBlanked(std::int32_t discType)
{
    switch (discType) {
    case kCdRw: case kDvdRam: case kDvdMinusRw: case kDvdPlusRw: case kDvdMinusRwRo: case kBdRe: return true;
    default: return false;
    }
}

void reportEraseProgress(void* statusDevice, double percent)
{
    static_cast<IStatusDevice*>(statusDevice)->SetProgress(kEraseProgressChannel, static_cast<std::int32_t>(percent));
}

// Mode 2 form 2 and form 1 user data cannot go through the drive's writers.
bool unwritableFormat(std::int32_t format)
{
    return format == sector_format::Mode2Form2 || format == sector_format::Mode2Form1;
}

} // namespace

std::int32_t CCDWriter_Impl::GetDiscTypeOf(ICDR* disc)
{
    auto type = Ref<IInterface>::adopt(disc ? disc->GetDiscInfo(2, iid::DiscType) : nullptr);
    return type ? static_cast<IDiscType*>(type.get())->GetDiscType() : -1;
}

// Stream problems are the stream's length, its rewinds and its read test; flags bit 1 lets
// them pass (with their messages), but not a sector format that the writers cannot send.
bool CCDWriter_Impl::CanDiscBeWritten(ICDR* disc, const WriteOptions* options, std::uint32_t flags)
{
    Hold hold(*this);
    const auto report = [this](std::int32_t id, std::int32_t level = kError) {
        reportMessage(statusDevice(), kCheck, level, id, {});
    };
    const auto reportTrack = [this](std::int32_t id, std::int32_t number) {
        reportMessage(statusDevice(), kCheck, kError, id,
                      {{"TRACK", PropertyType::Int, static_cast<std::uint32_t>(number)}});
    };
    const std::int32_t first = disc ? disc->GetFirstWritableSession() : -1;
    if (first == -1) {
        report(kNoNewSession);
        return false;
    }
    if (options && options->discAtOnce) {
        WriterCaps caps{};
        if (!GetWriterCaps(GetDiscTypeOf(disc), &caps)) {
            report(kWriterCapsFailed);
            return false;
        }
        if (!caps.dao) {
            report(kNoDiscAtOnce);
            return false;
        }
        if (!caps.sao && (!disc->IsFinalized() || disc->GetSessionCount() > 1)) {
            report(kNoSessionAtOnce);
            return false;
        }
        if (!caps.realSao && disc->IsMultisession() && disc->GetSessionCount() > 1) {
            report(kNoSessionAtOnce);
            return false;
        }
    }
    if (disc->GetSessionCount() > 1 && !disc->IsMultisession()) {
        report(kNotMultisession);
        return false;
    }
    tavu::IMemoryManager* memory = manager_ ? manager_->GetMemoryManager() : nullptr;
    for (std::int32_t s = first; s < disc->GetSessionCount(); ++s) {
        auto session = Ref<ISession>::adopt(disc->GetSession(s));
        if (!session || session->GetTrackCount() < 1) {
            report(kEmptySession);
            return false;
        }
        for (std::int32_t t = 0; t < session->GetTrackCount(); ++t) {
            auto track = Ref<ITrack>::adopt(session->GetTrack(t));
            if (!track)
                continue;
            const std::int32_t number = track->GetTrackNumber();
            bool formatRefused = false, streamFailed = false;
            if (unwritableFormat(track->GetSectorFormat())) {
                reportTrack(kResetFailed, number);
                formatRefused = true;
            }
            const std::uint64_t expected =
                static_cast<std::uint64_t>(track->GetLength()) * static_cast<std::uint64_t>(track->GetBlockSize());
            auto stream = Ref<IReadStream>::adopt(track->GetReadStream());
            if (!stream) {
                // The writers send such a track as zeros of its length.
                reportTrack(kNoDataStream, number);
            } else {
                const std::uint64_t size = stream->GetSize();
                if (size < expected)
                    report(kPadded, kStatus);
                if (!stream->Rewind()) {
                    reportTrack(kResetFailed, number);
                    streamFailed = true;
                }
                if (flags & kReadThrough) {
                    tavu::P<tavu::IMemoryBlock> piece;
                    if (memory)
                        piece = memory->allocate(kReadPieceBytes);
                    std::uint64_t total = 0;
                    while (piece && !stream->IsEOF()) {
                        const std::uint32_t got = stream->Read(piece->getData(), kReadPieceBytes);
                        total += got;
                        if (stream->HasFailed()) {
                            reportTrack(kReadFailed, number);
                            streamFailed = true;
                            break;
                        }
                        // A stream that neither ends nor delivers would keep the check forever.
                        if (got == 0)
                            break;
                    }
                    if (total != size) {
                        reportTrack(kLengthInconsistent, number);
                        streamFailed = true;
                    }
                    if (!stream->Rewind()) {
                        reportTrack(kResetFailed, number);
                        streamFailed = true;
                    }
                    if (flags & kStreamProblemsPass)
                        streamFailed = false;
                }
            }
            if (formatRefused || streamFailed)
                return false;
        }
    }
    if (disc->GetFreeBlocks() < 0) {
        report(kCapacityExceeded);
        return false;
    }
    return true;
}

bool CCDWriter_Impl::EraseDisc(ICDR* disc, std::uint8_t mode)
{
    Hold hold(*this);
    const auto report = [this](std::int32_t id, std::int32_t level) {
        reportMessage(statusDevice(), kErase, level, id, {});
    };
    report(kErasing, kStatus);
    if (!disc || disc->HasDiscChanged() || !disc->IsAttached()) {
        report(kDiscLost, kError);
        return false;
    }
    if (!disc->IsErasable()) {
        report(kNotRewritable, kError);
        return false;
    }
    bool ok = true;
    if (isBlanked(disc->GetDiscType())) {
        const std::int32_t type = GetDiscTypeOf(disc);
        MediaOpTable* t = table(type);
        if (!t || !t->eraseDisc) {
            // No command went to the drive: there is no sense of its to tell.
            ok = false;
            reportMessage(statusDevice(), kErase, kError, kBlankFailed,
                          {{"SENSEKEY", PropertyType::Int, 0}, {"ASC", PropertyType::Int, 0}, {"ASCQ", PropertyType::Int, 0}});
        } else {
            ForgetDriveRefusal(context_);
            if (!(ok = t->eraseDisc(media(type), mode != 0, reportEraseProgress, statusDevice()))) {
                // The failure carries the sense of the command the drive refused, not that of
                // the commands the erase's road sent after it; a refused command other than the
                // BLANK its text names (a FORMAT UNIT, a WRITE of an erase that overwrites) is
                // told first.
                SenseInfo sense;
                const ScsiBaseDevice::Refusal* refusal =
                    context_->recorder ? context_->recorder->lastRefusal() : nullptr;
                if (refusal && refusal->opcode != kBlankCommand)
                    PostDriveRefusal(context_, statusDevice(), kErase, kError, &sense);
                else if (refusal)
                    sense = DecodeSense(refusal->sense, sizeof refusal->sense);
                else if (driver_.getSenseInfo)
                    driver_.getSenseInfo(context_, &sense);
                reportMessage(statusDevice(), kErase, kError, kBlankFailed,
                              {{"SENSEKEY", PropertyType::Int, static_cast<std::uint32_t>(sense.key)},
                               {"ASC", PropertyType::Int, static_cast<std::uint32_t>(sense.asc)},
                               {"ASCQ", PropertyType::Int, static_cast<std::uint32_t>(sense.ascq)}});
            }
        }
    } else if (auto track = Ref<ITrack>::adopt(disc->GetTrack(0))) {
        // Formatted instead: the first format of the mode's type without flags.
        auto area = queryAs<IRAArea>(track.get(), iid::RAArea);
        track.reset();
        Ref<IRAAreaFormat> chosen;
        if (area) {
            auto formats = Ref<IEnum>::adopt(area->EnumFormats());
            while (formats && !chosen) {
                auto next = Ref<IInterface>::adopt(formats->Next(iid::RAAreaFormat));
                if (!next)
                    break;
                auto* format = static_cast<IRAAreaFormat*>(next.get());
                if (format->GetKind() == mode && format->GetVariant() == 0)
                    chosen = Ref<IRAAreaFormat>(format);
            }
        }
        if (!chosen) {
            report(kNotRewritable, kError);
            return false;
        }
        ok = area->Format(chosen.get());
    }
    report(ok ? kErased : kEraseFailed, ok ? kDone : kError);
    report(kEraseDone, kDone);
    return ok;
}

} // namespace orbx
