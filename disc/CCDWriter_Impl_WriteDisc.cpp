// The disc write: the checks, the write settings, the total that the progress counts
// against, then every open session session-at-once or track-at-once, the average speed, the
// tray and the detach. The drive is in exclusive access from the start to every way out.
#include "disc/CCDWriter_Impl.h"

#include "orbx/IBuffer.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/DriverContext.h"
#include "orbx/WriteOptions.h"
#include "orbx/WriterCaps.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <exception>
#include <utility>

namespace orbx {

namespace {

constexpr std::int32_t kWrite = 1;
constexpr std::int32_t kError = 1, kStatus = 2, kDone = 0;

constexpr std::int32_t kDiscLost = -48;
constexpr std::int32_t kCheckFailed = -47;
constexpr std::int32_t kOptionsRefused = -46;
constexpr std::int32_t kChecksOk = 56;
constexpr std::int32_t kSettings = 51;
constexpr std::int32_t kAverageSpeed = 72;
constexpr std::int32_t kCompleted = 38;
constexpr std::int32_t kDetaching = 55;
constexpr std::int32_t kNoError = 0;
constexpr std::int32_t kFailed = -43;

// Below this the average speed would be the speed of an instant.
constexpr double kShortestWriteSeconds = 0.1;

// Raw read modes, in which a drive that writes raw multisession writes later sessions at once.
bool rawReadMode(std::int32_t readMode) { return readMode == 2 || readMode == 3; }

std::uint32_t flag(bool value) { return value ? 1u : 0u; }

// The rule by which a session goes session-at-once (index counts the recorded sessions too);
// the total and the write both ask it.
bool sessionAtOnce(const WriteOptions& options, const WriterCaps& caps, std::int32_t index)
{
    if (!options.discAtOnce)
        return false;
    return index == 0 || caps.realSao || (rawReadMode(options.readMode) && caps.daoRawMs);
}

} // namespace

bool CCDWriter_Impl::WriteDisc(ICDR* disc, const WriteOptions* given)
{
    Hold hold(*this);
    if (!disc || !given || !context_) {
        reportMessage(statusDevice(), kWrite, kError, disc ? kOptionsRefused : kDiscLost, {});
        return false;
    }
    const WriteOptions& options = *given;
    writeSeconds_ = 0.0;
    struct ExclusiveAccess {
        CCDWriter_Impl& drive;
        explicit ExclusiveAccess(CCDWriter_Impl& d) : drive(d) { set(true); }
        ~ExclusiveAccess() { set(false); }
        void set(bool on)
        {
            if (drive.context_ && drive.driver_.setExclusiveAccess)
                drive.driver_.setExclusiveAccess(drive.context_, on);
        }
    } exclusive(*this);
    struct WritingDisc {
        CCDWriter_Impl& drive;
        explicit WritingDisc(CCDWriter_Impl& d) : drive(d) { drive.writingDisc_ = true; }
        ~WritingDisc() { drive.writingDisc_ = false; }
    } writing(*this);
    const bool trayLocked = options.lockTray && LockTray(true);

    WriterCaps caps{};
    GetWriterCaps(GetDiscTypeOf(disc), &caps);

    std::int32_t early = 0;
    if (!options.skipLostTest && disc->HasDiscChanged())
        early = kDiscLost;
    else if (!disc->IsAttached())
        early = kDiscLost;
    else if (!options.skipWriteCheck && !CanDiscBeWritten(disc, &options, 0))
        early = kCheckFailed;
    else if (MediaOpTable* t = table(GetDiscTypeOf(disc));
             !t || !t->setWriteOptions || !t->setWriteOptions(media(GetDiscTypeOf(disc)), disc, &options))
        early = kOptionsRefused;
    const std::int32_t first = early ? -1 : disc->GetFirstWritableSession();
    if (early || first == -1) {
        if (early)
            reportMessage(statusDevice(), kWrite, kError, early, {});
        if (trayLocked)
            LockTray(false);
        return false;
    }

    reportMessage(statusDevice(), kWrite, kStatus, kChecksOk, {});
    recording_ = false;
    bytesToWrite_ = 0;
    bytesWritten_ = 0;
    bool ok = true;
    try {
        for (std::int32_t i = first; i < disc->GetSessionCount(); ++i) {
            auto session = Ref<ISession>::adopt(disc->GetSession(i));
            if (!session)
                continue;
            if (sessionAtOnce(options, caps, i)) {
                auto blocks = Ref<IBlockReadStream>::adopt(session->CreateBlockReadStream(options.readMode));
                if (blocks)
                    bytesToWrite_ += blocks->GetSizeInBytes();
                continue;
            }
            for (std::int32_t j = 0; j < session->GetTrackCount(); ++j) {
                auto track = Ref<ITrack>::adopt(session->GetTrack(j));
                if (!track)
                    continue;
                auto data = Ref<IReadStream>::adopt(track->GetReadStream());
                // A track without data goes out as zeros of its length.
                bytesToWrite_ += data ? data->GetSize()
                                      : static_cast<std::uint64_t>(track->GetBlockSize()) *
                                            static_cast<std::uint64_t>(track->GetLength());
            }
        }

        const std::int32_t discType = GetDiscTypeOf(disc);
        const auto speed = options.speedFactor
                               ? options.speedFactor
                               : static_cast<std::int32_t>(ORBX_KBSSpeedToXSpeed(static_cast<double>(options.speedKBs), discType));
        const auto speedKBs = options.speedKBs
                                  ? options.speedKBs
                                  : static_cast<std::int32_t>(ORBX_XSpeedToKBSSpeed(static_cast<double>(options.speedFactor), discType));
        reportMessage(statusDevice(), kWrite, kStatus, kSettings,
                      {{"DT", PropertyType::Int, static_cast<std::uint32_t>(discType)},
                       {"SPEED", PropertyType::Int, static_cast<std::uint32_t>(speed)},
                       {"SPEEDKBS", PropertyType::Int, static_cast<std::uint32_t>(speedKBs)},
                       {"SIMULATION", PropertyType::Int, flag(options.simulate)},
                       {"DAO", PropertyType::Int, flag(options.discAtOnce)},
                       {"MULTISESSION", PropertyType::Int, flag(disc->IsMultisession())},
                       {"FINALIZED", PropertyType::Int, flag(disc->IsFinalized())}});

        for (std::int32_t i = first; ok && i < disc->GetSessionCount(); ++i)
            ok = sessionAtOnce(options, caps, i) ? WriteSessionSAO(disc, i, &options)
                                                 : WriteSessionTAO(disc, i, &options);
    } catch (const std::exception&) {
        ok = false;
    }

    if (writeSeconds_ < kShortestWriteSeconds)
        writeSeconds_ = kShortestWriteSeconds;
    const auto wspeed = static_cast<std::int32_t>(static_cast<double>(static_cast<std::int64_t>(bytesWritten_)) /
                                                  (writeSeconds_ * 1024.0));
    reportMessage(statusDevice(), kWrite, kStatus, kAverageSpeed,
                  {{"DT", PropertyType::Int, static_cast<std::uint32_t>(GetDiscTypeOf(disc))},
                   {"WSPEED", PropertyType::Int, static_cast<std::uint32_t>(wspeed)}});
    reportMessage(statusDevice(), kWrite, kDone, kCompleted, {});

    recording_ = false;
    if (trayLocked)
        LockTray(false);
    // Once more in every case: a tray lock of the host's own does not outlast the write.
    LockTray(false);
    if (!options.keepDisc)
        OpenTray();
    if (ok && !options.simulate) {
        reportMessage(statusDevice(), kWrite, kDone, kDetaching, {});
        disc->Detach();
    }
    reportMessage(statusDevice(), kWrite, ok ? kDone : kError, ok ? kNoError : kFailed, {});
    if (IBuffer* buffer = std::exchange(writeBuffer_, nullptr))
        buffer->Release();
    return ok;
}

} // namespace orbx
