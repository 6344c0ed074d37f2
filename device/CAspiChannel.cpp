#include "device/CAspiChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "device/AspiMessageBox.h"
#include "device/AspiModule.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

std::uint8_t statusOf(const aspi::SrbHeader& header)
{
    // The module sets it from its own thread when the request ends.
    return __atomic_load_n(&header.SRB_Status, __ATOMIC_ACQUIRE);
}

DWORD systemWait(HANDLE event, DWORD milliseconds) { return WaitForSingleObject(event, milliseconds); }

CAspiChannel::EventWait g_eventWait = systemWait;

} // namespace

CAspiChannel::EventWait CAspiChannel::setEventWait(EventWait wait)
{
    return __atomic_exchange_n(&g_eventWait, wait ? wait : systemWait, __ATOMIC_ACQ_REL);
}

CAspiChannel* CAspiChannel::create(int hostAdapter, int target, int lun)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event)
        return nullptr;
    HANDLE asyncEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!asyncEvent) {
        CloseHandle(event);
        return nullptr;
    }
    auto* channel = new (std::nothrow) CAspiChannel(hostAdapter, target, lun, event, asyncEvent);
    if (!channel) {
        CloseHandle(event);
        CloseHandle(asyncEvent);
    }
    return channel;
}

CAspiChannel::CAspiChannel(int hostAdapter, int target, int lun, HANDLE event, HANDLE asyncEvent)
    : timeoutHostAdapter_(std::uint16_t(hostAdapter)), hostAdapter_(std::uint16_t(hostAdapter)),
      target_(std::uint16_t(target)), lun_(std::uint16_t(lun)), event_(event), asyncEvent_(asyncEvent)
{
}

CAspiChannel::~CAspiChannel()
{
    // A block the module still holds is its to write into: it is left, not freed.
    if (pending_)
        giveUp(pending_);
    pending_ = nullptr;
    // Nor is the event of such a block closed: the module signals it when the request ends,
    // and a handle value closed here could by then name another object.
    HANDLE kept = nullptr;
    if (held_ && statusOf(held_->header) != aspi::kPending)
        std::free(held_);
    else if (held_)
        kept = held_->SRB_PostProc;
    if (event_ != kept)
        CloseHandle(event_);
    if (asyncEvent_ != kept)
        CloseHandle(asyncEvent_);
    for (HANDLE retired : retiredEvents_)
        if (retired != kept)
            CloseHandle(retired);
}

void CAspiChannel::release() { delete this; }

ISCSIDeviceChannel* CAspiChannel::clone() { return create(hostAdapter_, target_, lun_); }

void CAspiChannel::getSense(std::uint8_t* out) { std::memcpy(out, sense_, sizeof sense_); }

std::uint32_t CAspiChannel::send(void* srb)
{
    const auto sendCommand = AspiModule::instance().sendCommand;
    do {
        lastResult_ = sendCommand(srb);
    } while (lastResult_ == aspi::kBusy);
    return lastResult_;
}

int CAspiChannel::getDeviceType()
{
    if (!AspiModule::instance().sendCommand)
        return -1;
    aspi::SrbGetDeviceType srb{};
    srb.header.SRB_Cmd = aspi::kGetDeviceType;
    srb.header.SRB_HaId = std::uint8_t(hostAdapter_);
    srb.SRB_Target = std::uint8_t(target_);
    srb.SRB_Lun = std::uint8_t(lun_);
    send(&srb);
    if (statusOf(srb.header) == aspi::kComplete) {
        errorText_[0] = 0;
        return srb.SRB_DeviceType;
    }
    std::snprintf(errorText_, sizeof errorText_, "No Device at %i", int(target_));
    return -2;
}

// Only the maker's module takes time-outs, and only once: a module that answers busy to it
// is not asked again.
void CAspiChannel::sendTimeout(std::uint32_t timeoutSeconds)
{
    const AspiModule& module = AspiModule::instance();
    if (!module.makerModule || !module.sendCommand)
        return;
    aspi::SrbGetSetTimeouts srb{};
    srb.header.SRB_Cmd = aspi::kGetSetTimeouts;
    srb.header.SRB_HaId = std::uint8_t(timeoutHostAdapter_);
    srb.header.SRB_Flags = aspi::kDataOut;
    srb.SRB_Target = std::uint8_t(target_);
    srb.SRB_Lun = 0xFF;
    srb.SRB_Timeout = timeoutSeconds * 2;
    module.sendCommand(&srb);
}

bool CAspiChannel::cdbLength(int group, std::uint8_t* out)
{
    static constexpr std::uint8_t kLengths[] = {6, 10, 12};
    if (group < 0 || group > 2) {
        std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Wrong GroupCode (%d)\n", group);
        return false;
    }
    *out = kLengths[group];
    return true;
}

void CAspiChannel::fill(aspi::SrbExecScsiCmd* srb, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                        const std::uint8_t* cdb, std::uint8_t cdbLength)
{
    srb->header.SRB_Cmd = aspi::kExecScsiCommand;
    srb->header.SRB_HaId = std::uint8_t(hostAdapter_);
    srb->header.SRB_Flags = flags;
    srb->header.SRB_Hdr_Rsvd = 0;
    srb->SRB_Target = std::uint8_t(target_);
    srb->SRB_Lun = std::uint8_t(lun_);
    srb->SRB_BufLen = length;
    srb->SRB_BufPointer = buffer;
    srb->SRB_SenseLen = aspi::kSenseBytes;
    srb->SRB_CDBLen = cdbLength;
    std::memcpy(srb->CDBByte, cdb, cdbLength);
}

void CAspiChannel::describeFailure(std::uint8_t status, std::uint32_t length, bool bufferLength)
{
    switch (status) {
    case aspi::kPending:
        std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Timeout\n");
        break;
    case aspi::kAborted:
        std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Aborted Command\n");
        break;
    case aspi::kInvalidHostAdapter:
        std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Invalid HostAdapter (%d)\n", int(hostAdapter_));
        break;
    case aspi::kInvalidSrb:
        std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Invalid SRB\n");
        break;
    case aspi::kBusy:
        std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Aspi is busy\n");
        break;
    case aspi::kBufferTooBig:
        if (bufferLength)
            std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Buffer to big (%li)\n", long(length));
        else
            std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Buffer to big\n");
        break;
    default:
        if (osError_ == 0)
            std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Error\n");
        else
            std::snprintf(errorText_, sizeof errorText_, "OS Error:(%d)\n", int(osError_));
        break;
    }
}

DWORD CAspiChannel::waitMsFor(std::uint32_t timeoutSeconds)
{
    if (timeoutSeconds == 0)
        return kWaitMs;
    return static_cast<DWORD>(std::min<std::uint64_t>(std::uint64_t(timeoutSeconds) * 1000, kWaitMs));
}

void CAspiChannel::giveUp(aspi::SrbExecScsiCmd* srb)
{
    if (statusOf(srb->header) == aspi::kPending)
        abort(srb);
    if (statusOf(srb->header) == aspi::kPending) {
        held_ = srb;
        return;
    }
    std::free(srb);
}

bool CAspiChannel::heldRequestEnded()
{
    if (!held_)
        return true;
    if (statusOf(held_->header) == aspi::kPending) {
        unanswered_ = Unanswered::EarlierHeld;
        osError_ = 0;
        std::memset(sense_, 0, sizeof sense_);
        std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Timeout\n");
        return false;
    }
    std::free(held_);
    held_ = nullptr;
    return true;
}

bool CAspiChannel::execute(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                           const std::uint8_t* cdb, std::uint32_t timeoutSeconds)
{
    unanswered_ = Unanswered::No;
    // A wrong group is refused before the module sees any block, the time-out block included.
    std::uint8_t cdbBytes = 0;
    if (!cdbLength(group, &cdbBytes))
        return false;
    if (!heldRequestEnded())
        return false;
    sendTimeout(timeoutSeconds);
    if (!AspiModule::instance().sendCommand)
        return false;
    // On the heap: a request that does not end in time stays the module's, which may still
    // complete it after this call has returned.
    auto* srb = static_cast<aspi::SrbExecScsiCmd*>(std::calloc(1, sizeof(aspi::SrbExecScsiCmd)));
    if (!srb) {
        std::snprintf(errorText_, sizeof errorText_, "Not enough memory");
        return false;
    }
    fill(srb, flags | aspi::kEventNotify, length, buffer, cdb, cdbBytes);
    srb->SRB_PostProc = event_;
    // A module may finish a request inside the call and signal the event all the same: reset
    // before every send, so that a signal left from an earlier request cannot end this wait
    // before this request does.
    ResetEvent(event_);
    send(srb);
    bool timedOut = false;
    bool waitFailed = false;
    if (statusOf(srb->header) == aspi::kPending) {
        const DWORD limit = waitMsFor(timeoutSeconds);
        const DWORD startMs = GetTickCount();
        for (;;) {
            const DWORD spent = GetTickCount() - startMs;  // wraps correctly
            const DWORD left = spent >= limit ? 0 : limit - spent;
            const DWORD waited = __atomic_load_n(&g_eventWait, __ATOMIC_ACQUIRE)(event_, left);
            if (waited == WAIT_OBJECT_0 && statusOf(srb->header) == aspi::kPending && left > 0)
                continue;  // a late signal of a request given up earlier
            if (waited == WAIT_ABANDONED)
                aspi::showMessageBox("ASPI WAIT ANANDONED", "SCSI IO", aspi::MessageIcon::Stop);
            else if (waited == WAIT_FAILED)
                aspi::showMessageBox("ASPI WAIT FAILED", "SCSI IO", aspi::MessageIcon::Stop);
            // The time-out's box is the caller's to show: it knows whether a status device
            // takes the message instead. A wait that failed has had its box already.
            timedOut = statusOf(srb->header) == aspi::kPending;
            waitFailed = waited == WAIT_ABANDONED || waited == WAIT_FAILED;
            break;
        }
        ResetEvent(event_);
    }
    if (timedOut) {
        unanswered_ = waitFailed ? Unanswered::WaitFailed : Unanswered::TimedOut;
        giveUp(srb);
        osError_ = 0;
        std::memset(sense_, 0, sizeof sense_);
        describeFailure(aspi::kPending, length, true);
        return false;
    }
    osError_ = srb->header.SRB_Hdr_Rsvd;
    std::memcpy(sense_, srb->SenseArea, sizeof sense_);
    const std::uint8_t status = statusOf(srb->header);
    std::free(srb);
    if (status == aspi::kComplete) {
        errorText_[0] = 0;
        return true;
    }
    describeFailure(status, length, true);
    return false;
}

bool CAspiChannel::executeAsync(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                                const std::uint8_t* cdb, std::uint32_t timeoutSeconds)
{
    unanswered_ = Unanswered::No;
    if (!heldRequestEnded())
        return false;
    sendTimeout(timeoutSeconds);
    // An earlier block still belongs to the module, which may yet write into it: it is left
    // to it, neither freed nor reused.
    if (pending_)
        std::snprintf(errorText_, sizeof errorText_, "Command pending...");
    pending_ = static_cast<aspi::SrbExecScsiCmd*>(std::calloc(1, sizeof(aspi::SrbExecScsiCmd)));
    if (!pending_)
        return false;
    std::uint8_t cdbBytes = 0;
    if (!cdbLength(group, &cdbBytes))
        return false;
    // With notification the module tells the request's end, so that the wait between polls
    // ends with it instead of sleeping its whole period.
    fill(pending_, flags | aspi::kEventNotify, length, buffer, cdb, cdbBytes);
    pending_->SRB_PostProc = asyncEvent_;
    if (!AspiModule::instance().sendCommand)
        return false;
    // A signal left by an earlier request, one given up included, would only end the first
    // wait early; clearing it saves that poll.
    ResetEvent(asyncEvent_);
    send(pending_);
    pendingStart_ = tavu::win32::currentTimeMicros() / 1000000;
    return true;
}

int CAspiChannel::poll()
{
    if (!pending_)
        return 0;
    // The module writes sense and error before it publishes the status: read the status
    // first, or a request ending between the two reads leaves an empty sense on a failure.
    const std::uint8_t status = statusOf(pending_->header);
    if (status == aspi::kPending)
        return 1;
    std::memcpy(sense_, pending_->SenseArea, sizeof sense_);
    osError_ = pending_->header.SRB_Hdr_Rsvd;
    int result = 0;
    if (status == aspi::kComplete) {
        errorText_[0] = 0;
    } else {
        describeFailure(status, 0, false);
        result = -1;
    }
    pendingStart_ = 0;
    std::free(pending_);
    pending_ = nullptr;
    return result;
}

void CAspiChannel::awaitPending(std::uint32_t milliseconds)
{
    if (pending_ && statusOf(pending_->header) == aspi::kPending)
        tavu::win32::sleepUntilSignalled(asyncEvent_, milliseconds);
}

void CAspiChannel::abandon()
{
    if (!pending_)
        return;
    aspi::SrbExecScsiCmd* srb = pending_;
    pending_ = nullptr;
    pendingStart_ = 0;
    unanswered_ = Unanswered::TimedOut;
    std::snprintf(errorText_, sizeof errorText_, "SCSI I/O: Timeout\n");
    giveUp(srb);
    retireAsyncEvent();
}

void CAspiChannel::retireAsyncEvent()
{
    // Without a fresh one the old event serves on: a late signal then only ends one wait
    // before its poll.
    HANDLE fresh = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!fresh)
        return;
    try {
        retiredEvents_.push_back(asyncEvent_);
    } catch (const std::bad_alloc&) {
        CloseHandle(fresh);
        return;
    }
    asyncEvent_ = fresh;
}

std::uint32_t CAspiChannel::abort(void* srb)
{
    if (!AspiModule::instance().sendCommand)
        return aspi::kError;
    aspi::SrbAbort block{};
    block.header.SRB_Cmd = aspi::kAbortSrb;
    block.header.SRB_HaId = std::uint8_t(hostAdapter_);
    block.SRB_ToAbort = srb;
    return send(&block);
}

std::uint32_t CAspiChannel::resetDevice()
{
    if (!AspiModule::instance().sendCommand)
        return aspi::kError;
    aspi::SrbResetDevice block{};
    block.header.SRB_Cmd = aspi::kResetDevice;
    block.header.SRB_HaId = std::uint8_t(hostAdapter_);
    block.SRB_Target = std::uint8_t(target_);
    block.SRB_Lun = std::uint8_t(lun_);
    const std::uint32_t result = send(&block);
    while (statusOf(block.header) == aspi::kPending) {
    }
    return result;
}
