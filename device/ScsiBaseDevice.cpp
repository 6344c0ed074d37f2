#include "device/ScsiBaseDevice.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "device/AspiCmd.h"
#include "device/AspiMessageBox.h"
#include "device/CAspiChannel.h"
#include "device/AspiRequestBlocks.h"
#include "device/IdentifyDriveClass.h"
#include "device/ScsiManager.h"
#include "device/SenseInfo.h"
#include "driver/DriveTrace.h"
#include "drives/ProfileFile.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr std::uint16_t kFailed = 0xFFFF;

// Indexed by the sense key (sense byte 2, bits 0-3).
constexpr const char* kSenseKeyNames[16] = {
    "No Sense",     "Recovered Error", "Not Ready",      "Medium Error",    "Hardware Error",  "Illegal Request",
    "Unit Attention", "Data Protect",  "Blank Check",    "Device Busy",     "Copy Aborted",    "Aborted Command",
    "Equal",        "Volume Overflow", "Miscompare",     "Unknown Error"};

bool groupOf(int cdbLength, int* group)
{
    switch (cdbLength) {
    case 6: *group = 0; return true;
    case 10: *group = 1; return true;
    case 12: *group = 2; return true;
    default: return false;
    }
}

std::uint8_t flagsOf(int direction)
{
    return direction == 0 ? aspi::kDataIn : direction == 1 ? aspi::kDataOut : 0;
}

// A drive that is becoming ready or still busy with a long operation.
bool becomingReady(const std::uint8_t* sense)
{
    const std::uint8_t asc = sense[12], ascq = sense[13];
    switch (asc) {
    case 0x04: return ascq == 0x01 || (ascq >= 0x04 && ascq <= 0x09);
    case 0x21: return ascq == 0x00 || ascq == 0x02;
    case 0x24: return ascq == 0x00;
    default: return false;
    }
}

} // namespace

namespace {
std::atomic<ScsiBaseDevice::BufferReleaseListener> gReleaseListener{nullptr};

void NoteRelease(const void* buffer)
{
    if (const auto listener = gReleaseListener.load())
        listener(buffer);
}
} // namespace

ScsiBaseDevice::BufferReleaseListener ScsiBaseDevice::setBufferReleaseListener(BufferReleaseListener listener)
{
    return gReleaseListener.exchange(listener);
}

ScsiBaseDevice::ScsiBaseDevice(ScsiManager* manager)
    : deviceListLogging_(manager && manager->deviceListLogging()), manager_(manager)
{
    setAllCommandTimeouts(kDefaultTimeoutSeconds);
    senseData_ = new std::uint8_t[aspi::kSenseBytes]();
    ownsSense_ = true;
    transferMemory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTransferBufferBytes);
    if (transferMemory_) {
        transferBuffer_ = static_cast<std::uint8_t*>(GlobalLock(transferMemory_));
        if (!transferBuffer_) {
            GlobalFree(transferMemory_);
            transferMemory_ = nullptr;
        }
    }
    ownsTransferBuffer_ = transferBuffer_ != nullptr;
}

ScsiBaseDevice::~ScsiBaseDevice()
{
    delete command_;
    command_ = nullptr;
    attached_ = false;
    if (ownsSense_) {
        NoteRelease(senseData_);
        delete[] senseData_;
    }
    releaseTransferBuffer();
}

void ScsiBaseDevice::releaseTransferBuffer()
{
    if (ownsTransferBuffer_ && transferMemory_) {
        NoteRelease(transferBuffer_);
        GlobalUnlock(transferMemory_);
        GlobalFree(transferMemory_);
    }
    transferMemory_ = nullptr;
    transferBuffer_ = nullptr;
    ownsTransferBuffer_ = false;
}

void ScsiBaseDevice::setError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(errorText_, sizeof errorText_, format, args);
    va_end(args);
}

const char* ScsiBaseDevice::getErrorText() { return errorText_; }

const char* ScsiBaseDevice::getPath() { return reinterpret_cast<const char*>(inquiryData_ + 8); }

void ScsiBaseDevice::requestAsync() { asyncRequested_ = true; }

void ScsiBaseDevice::setTransferBuffer(std::uint8_t* buffer)
{
    releaseTransferBuffer();
    transferBuffer_ = buffer;
}

void ScsiBaseDevice::setSenseBuffer(std::uint8_t* buffer)
{
    if (ownsSense_) {
        NoteRelease(senseData_);
        delete[] senseData_;
    }
    ownsSense_ = false;
    senseData_ = buffer;
}

void ScsiBaseDevice::setAllCommandTimeouts(std::uint32_t seconds)
{
    for (std::uint32_t& t : timeouts_)
        t = seconds;
}

std::uint32_t ScsiBaseDevice::setCommandTimeout(std::uint8_t opcode, std::uint32_t seconds)
{
    const std::uint32_t previous = timeouts_[opcode];
    timeouts_[opcode] = seconds;
    return previous;
}

void ScsiBaseDevice::setErrorFromMessageFile(const char* key)
{
    ProfileFile messages("MSG\\SCSI.MSG", nullptr);
    setError("%s", messages.getString("ERROR", key));
}

bool ScsiBaseDevice::attach(int, int hostAdapter, int target)
{
    // Without a transfer buffer every command would hand the module a null data pointer.
    if (!transferBuffer_) {
        setError("Not enough memory");
        return false;
    }
    delete command_;
    command_ = new (std::nothrow) AspiCmd(std::int16_t(hostAdapter), std::int16_t(target), 0);
    if (!command_) {
        setError("Not enough memory");
        return false;
    }
    const int type = command_->getDeviceType();
    if (type == -2) {
        errorText_[0] = 0;
        return false;
    }
    if (type < 0) {
        setError("DeviceType failed:%s", command_->getErrorText());
        return false;
    }
    hostAdapter_ = std::int16_t(hostAdapter);
    targetId_ = std::int16_t(target);
    inquiryData_[0] = std::uint8_t((inquiryData_[0] & 0xE0) | (type & 0x1F));
    attached_ = true;
    if (!inquiry())
        return false;
    driveClass_ = IdentifyDriveClass(*this);
    return true;
}

bool ScsiBaseDevice::rezeroUnit()
{
    const std::uint8_t cdb[6] = {0x01, 0, 0, 0, 0, 0};
    return executeCdb(6, cdb, 0, 2) == 0;
}

bool ScsiBaseDevice::inquiry()
{
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, sizeof inquiryData_, 0};
    if (executeCdb(6, cdb, sizeof inquiryData_, 0) != 0)
        return false;
    std::memcpy(inquiryData_, transferBuffer_, sizeof inquiryData_);
    inquiryData_[32] = 0;
    inquiryData_[36] = 0;
    return true;
}

std::uint16_t ScsiBaseDevice::testUnitReady()
{
    const std::uint8_t cdb[6] = {};
    return executeCdb(6, cdb, 0, 2);
}

void ScsiBaseDevice::recordFailure()
{
    command_->getSense(senseData_);
    command_->getOsError(&osError_);
    setError("%s! (OSERR:%x) (support info: %02x, %02x, %02x )", kSenseKeyNames[senseData_[2] & 0x0F],
             unsigned(osError_), lastOpcode_, senseData_[12], senseData_[13]);
}

std::uint16_t ScsiBaseDevice::executeCdb(int cdbLength, const std::uint8_t* cdb, std::uint32_t transferLength,
                                         int direction)
{
    lastOpcode_ = cdb[0];
    const bool async = asyncRequested_;
    asyncRequested_ = false;
    if (!command_) {
        setError("Not allocated");
        return kFailed;
    }
    std::memset(senseData_, 0, aspi::kSenseBytes);
    transferLength_ = transferLength;
    int group = 0;
    if (!groupOf(cdbLength, &group)) {
        setError("Wrong SCSI-Command");
        lastStatus_ = kFailed;
        return kFailed;
    }
    const std::uint8_t flags = flagsOf(direction);
    lastStatus_ = 0;
    osError_ = 0;
    if (async)
        return executeAsync(group, flags, cdb, transferLength);
    int unitAttentions = 0;
    BusyResends busy;
    while (!command_->execute(group, flags, transferLength, transferBuffer_, cdb, timeouts_[lastOpcode_])) {
        lastStatus_ = kFailed;
        recordFailure();
        if (resendAfterUnitAttention(lastOpcode_, unitAttentions) || resendWhileBusy(busy)) {
            lastStatus_ = 0;
            osError_ = 0;
            continue;
        }
        noteRefusal(lastOpcode_);
        const bool timedOut = command_->unanswered() == ISCSIDeviceChannel::Unanswered::TimedOut;
        describeUnanswered(lastOpcode_, CAspiChannel::waitMsFor(timeouts_[lastOpcode_]) / 1000);
        if (timedOut && !(timeoutNotice_ && timeoutNotice_(timeoutNoticeOwner_, errorText_)))
            aspi::showMessageBox("SCSI TIMEOUT occurred", "SCSI IO", aspi::MessageIcon::Stop);
        DriveTrace("%s", errorText_);
        break;
    }
    return lastStatus_;
}

void ScsiBaseDevice::noteRefusal(std::uint8_t opcode)
{
    if (SenseLayoutOf(senseData_) == SenseLayout::Unknown)
        return;
    refusal_.opcode = opcode;
    std::memcpy(refusal_.sense, senseData_, sizeof refusal_.sense);
    refused_ = true;
}

bool ScsiBaseDevice::resendWhileBusy(BusyResends& busy)
{
    // A drive still writing out its buffer refuses the flush that is to end the track or the
    // session: taken for started or for failed, the disc would be left other than asked. It
    // goes out again until the drive takes it, within the flush's own time-out, with pauses as
    // a WRITE has while a long write is in progress.
    constexpr std::uint8_t kSynchronizeCache = 0x35;
    constexpr std::uint32_t kLongestPauseMs = 100;
    const SenseInfo sense = DecodeSense(senseData_, aspi::kSenseBytes);
    if (lastOpcode_ != kSynchronizeCache || !IsBusyNotReady(sense))
        return false;
    const std::int64_t now = tavu::win32::currentTimeMicros();
    if (busy.since < 0) {
        busy.since = now;
        DriveTrace("SYNCHRONIZE CACHE answered NOT READY %02X/%02X: sent again while the drive is busy",
                   unsigned(sense.asc), unsigned(sense.ascq));
    }
    if (now - busy.since >= std::int64_t(timeouts_[lastOpcode_]) * 1000000)
        return false;
    tavu::win32::sleep(busy.pauseMs);
    busy.pauseMs = std::min(busy.pauseMs * 2, kLongestPauseMs);
    std::memset(senseData_, 0, aspi::kSenseBytes);
    return true;
}

bool ScsiBaseDevice::resendAfterUnitAttention(std::uint8_t opcode, int& resends)
{
    // A command answered UNIT ATTENTION was not carried out (the drive reports the event to the
    // first command after it instead): sent again it runs, a WRITE included. The bound keeps a
    // drive that reports it for ever from holding the caller.
    const SenseInfo sense = DecodeSense(senseData_, aspi::kSenseBytes);
    if (!IsResetOrMediumChange(sense) || resends >= kMostUnitAttentionResends)
        return false;
    ++resends;
    if (sense.asc == 0x28)
        mediumChangeNoticed_ = true;
    DriveTrace("UNIT ATTENTION %02X/%02X on command %02X: sent again", unsigned(sense.asc), unsigned(sense.ascq),
               unsigned(opcode));
    std::memset(senseData_, 0, aspi::kSenseBytes);
    return true;
}

bool ScsiBaseDevice::describeUnanswered(std::uint8_t opcode, std::uint32_t timeoutSeconds)
{
    switch (command_->unanswered()) {
    case ISCSIDeviceChannel::Unanswered::TimedOut:
        setError("SCSI TIMEOUT occurred: command %02X to [%d:%d] did not complete within %u s", opcode,
                 int(hostAdapter_), int(targetId_), unsigned(timeoutSeconds));
        return true;
    case ISCSIDeviceChannel::Unanswered::WaitFailed:
        setError("SCSI WAIT FAILED: command %02X to [%d:%d] given up, the wait for its end failed", opcode,
                 int(hostAdapter_), int(targetId_));
        return true;
    case ISCSIDeviceChannel::Unanswered::EarlierHeld:
        setError("SCSI TIMEOUT occurred: command %02X to [%d:%d] not sent, the drive still holds one that timed out",
                 opcode, int(hostAdapter_), int(targetId_));
        return true;
    default:
        return false;
    }
}

void ScsiBaseDevice::abandonCommand(std::uint32_t limitSeconds)
{
    if (!command_)
        return;
    command_->abandon();
    describeUnanswered(pendingCdb_[0], limitSeconds);
    lastStatus_ = kFailed;
}

bool ScsiBaseDevice::lastCommandUnanswered()
{
    return command_ && command_->unanswered() != ISCSIDeviceChannel::Unanswered::No;
}

void ScsiBaseDevice::setTimeoutNotice(TimeoutNotice notice, void* owner)
{
    timeoutNotice_ = notice;
    timeoutNoticeOwner_ = owner;
}

std::uint16_t ScsiBaseDevice::executeAsync(int group, std::uint8_t flags, const std::uint8_t* cdb,
                                           std::uint32_t transferLength)
{
    std::memcpy(pendingCdb_, cdb, group == 0 ? 6 : group == 1 ? 10 : 12);
    pendingGroup_ = group;
    pendingFlags_ = flags;
    pendingLength_ = transferLength;
    pendingResends_ = 0;
    if (!command_->executeAsync(group, flags, transferLength, transferBuffer_, cdb, timeouts_[lastOpcode_])) {
        lastStatus_ = kFailed;
        recordFailure();
        describeUnanswered(lastOpcode_, timeouts_[lastOpcode_]);
    }
    return lastStatus_;
}

void ScsiBaseDevice::awaitCommand(std::uint32_t milliseconds)
{
    if (command_)
        command_->awaitPending(milliseconds);
    else
        tavu::win32::sleep(milliseconds);
}

std::int16_t ScsiBaseDevice::pollCommand()
{
    lastStatus_ = kFailed;
    if (!command_) {
        setError("Not allocated");
        return std::int16_t(kFailed);
    }
    switch (command_->poll()) {
    case 1:
        lastStatus_ = 0;
        return 1;
    case 0:
        lastStatus_ = 0;
        return 0;
    case -1: {
        command_->getSense(senseData_);
        command_->getOsError(&osError_);
        // Sent again as the synchronous commands are; it runs from the same buffer, which the
        // caller leaves alone while its command runs.
        if (resendAfterUnitAttention(pendingCdb_[0], pendingResends_)) {
            if (command_->executeAsync(pendingGroup_, pendingFlags_, pendingLength_, transferBuffer_, pendingCdb_,
                                       timeouts_[pendingCdb_[0]])) {
                lastStatus_ = 0;
                return 1;
            }
            lastStatus_ = kFailed;
            recordFailure();
            describeUnanswered(pendingCdb_[0], timeouts_[pendingCdb_[0]]);
            return std::int16_t(kFailed);
        }
        noteRefusal(pendingCdb_[0]);
        const std::uint8_t key = senseData_[2] & 0x0F;
        char section[8];
        std::snprintf(section, sizeof section, "%02x", key);
        ProfileFile messages("MSG\\SCSI.MSG", ".MSG");
        const char* text = messages.getString(section, "DEFAULT");
        setError("%s\n%s!\n%s\n(Support Info: %02x, %02x, %02x )", command_->getErrorText(), kSenseKeyNames[key], text,
                 pendingCdb_[0], senseData_[12], senseData_[13]);
        return std::int16_t(kFailed);
    }
    default:
        setError("Unknown error");
        return std::int16_t(kFailed);
    }
}

std::uint16_t ScsiBaseDevice::executeCdbRetry(int cdbLength, const std::uint8_t* cdb, std::uint32_t transferLength,
                                              int direction)
{
    const std::int64_t start = tavu::win32::currentTimeMicros();
    const std::int64_t limit = std::int64_t(timeouts_[cdb[0]]) * 1000000;
    for (;;) {
        const std::uint16_t status = executeCdb(cdbLength, cdb, transferLength, direction);
        if (status == 0 || !becomingReady(senseData_))
            return status;
        if (tavu::win32::currentTimeMicros() - start >= limit)
            return status;
    }
}
