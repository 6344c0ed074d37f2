// Opening, closing and formatting an area: the drive's exclusive access around each, the
// track opened for writing (an unfinished last session closed first) or the read speed set
// for reading, and the session closed after writing.
#include "disc/CRAArea.h"

#include "device/DriverCommand.h"
#include "device/SenseInfo.h"

#include "orbx/OrbxExports.h"
#include "orbx/ICDInfo.h"
#include "driver/DriverContext.h"
#include "orbx/ReaderCaps.h"

namespace orbx {

namespace {

constexpr std::int32_t kFormatFailed = -65;
constexpr std::int32_t kOpenTrackFailed = -69;
constexpr std::int32_t kTrackCloseFailed = -70;
constexpr std::int32_t kSessionCloseFailed = -71;
constexpr std::int32_t kContext = 1;

// MMC READ DISC INFORMATION: byte 2 bits 3-2, the state of the last session.
enum class LastSession { Empty = 0, Incomplete = 1, Damaged = 2, Complete = 3 };

LastSession lastSessionState(const std::uint8_t* discInformation)
{
    return static_cast<LastSession>((discInformation[2] >> 2) & 3);
}

// Bytes 4 (low) and 9 (high).
std::int32_t sessionCount(const std::uint8_t* discInformation)
{
    return discInformation[4] | (discInformation[9] << 8);
}

bool isReadOpen(std::uint32_t modes)
{
    return modes == ra_mode::kRead || modes == ra_mode::kVerify || modes == (ra_mode::kRead | ra_mode::kVerify);
}

} // namespace

bool CRAArea::Open(std::uint32_t modes)
{
    Locked lock(guard_);
    setExclusiveAccess(true);
    const bool result = [&] {
        if (openedForReading_ || !SupportsModes(modes) || IsDiscChanged())
            return false;
        refreshTrackState();
        MediaOpTable* t = table();
        if (isReadOpen(modes)) {
            refreshTrackState();
            if (!trackState_.flags[track_flag::kReadOpenable])
                return false;
            const ReadOptions options{static_cast<std::int32_t>(ORBX_KBSSpeedToXSpeed(readSpeed_, discType_)), 0};
            if (t && t->setReadOptions)
                t->setReadOptions(mediaObject(), &options);
            openedForReading_ = true;
            return true;
        }
        if (!trackState_.flags[track_flag::kWriteOpenable])
            return false;
        // IsDiscChanged has found the disc-information block.
        const std::uint8_t* info = discInfo_->GetDiscInformation();
        const std::int32_t next = sessionCount(info) + 1;
        if (sessionNumber_ > next)
            return false;
        if (sessionNumber_ == next) {
            switch (lastSessionState(info)) {
            case LastSession::Empty: return false;
            case LastSession::Complete: break;
            case LastSession::Incomplete:
            case LastSession::Damaged:
                if (!t || !t->closeRaSession || !t->closeRaSession(mediaObject(), 0, reportCloseProgress, statusDevice_)) {
                    reportFailure(kSessionCloseFailed, kContext);
                    return false;
                }
                rebind();
                t = table();
                break;
            }
        }
        if (!t || !t->openRaTrack ||
            !t->openRaTrack(mediaObject(), trackNumber_, static_cast<std::uint32_t>(readSpeed_),
                            static_cast<std::uint32_t>(writeSpeed_))) {
            reportFailure(kOpenTrackFailed, kContext);
            return false;
        }
        return true;
    }();
    if (result) {
        openMode_ = modes;
        setExclusiveAccess(true);
    }
    setExclusiveAccess(false);
    return result;
}

bool CRAArea::Close()
{
    Locked lock(guard_);
    bool result = true;
    if (openMode_ & (ra_mode::kWrite | ra_mode::kWriteAndVerify)) {
        bool reported = false;
        MediaOpTable* t = table();
        if (!t || !t->closeRaTrack || !t->closeRaTrack(mediaObject(), trackNumber_)) {
            result = false;
            reportFailure(kTrackCloseFailed, kContext);
            reported = true;
        }
        if (!t || !t->closeRaSession ||
            !t->closeRaSession(mediaObject(), sessionNumber_ != 0, reportCloseProgress, statusDevice_)) {
            if (!reported)
                reportFailure(kSessionCloseFailed, kContext);
            result = false;
        } else if (result) {
            rebind();
        }
    }
    setExclusiveAccess(false);
    return result;
}

bool CRAArea::Format(IRAAreaFormat* format)
{
    Locked lock(guard_);
    setExclusiveAccess(true);
    refreshTrackState();
    ForgetDriveRefusal(context());
    const bool result = [&] {
        MediaOpTable* t = table();
        if (trackState_.flags[track_flag::kFormatRunning]) {
            if (!t || !t->closeRaSession ||
                !t->closeRaSession(mediaObject(), sessionNumber_ != 0, reportCloseProgress, statusDevice_)) {
                reportFailure(kSessionCloseFailed, kContext);
                return false;
            }
            rebind();
            t = table();
        }
        if (!t || !t->formatRaTrack ||
            !t->formatRaTrack(mediaObject(), trackNumber_, format, reportFormatProgress, statusDevice_)) {
            // "Formatting failed." names neither the command the drive refused nor its sense:
            // that comes first, and the failure carries the refusal's sense, not that of the
            // commands the format's road sent after it.
            SenseInfo refused;
            if (PostDriveRefusal(context(), statusDevice_, kContext, 1, &refused))
                reportFailure(kFormatFailed, kContext, refused);
            else
                reportFailure(kFormatFailed, kContext);
            return false;
        }
        rebind();
        return true;
    }();
    setExclusiveAccess(false);
    return result;
}

} // namespace orbx
