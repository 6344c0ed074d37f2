#pragma once
// The base of every drive object of the drive stack. It owns the device's command path
// (AspiCmd), its transfer and sense buffers, its INQUIRY reply, a time-out per operation code
// and the text of the last error. Every SCSI command of the drive classes and the media
// drivers goes through executeCdb; all data of a command pass through the transfer buffer.
// Failures are a status of 0xFFFF (or false) with the error text; nothing is thrown.
#include <cstdint>
#include <utility>

#include "drives/DC_File.h"

class AspiCmd;
class ScsiManager;

class ScsiBaseDevice : public DC_File {
public:
    explicit ScsiBaseDevice(ScsiManager* manager);
    ~ScsiBaseDevice() override;

    const char* getErrorText() override;                     // slot 1
    // The identification text: vendor and product from INQUIRY byte 8.
    const char* getPath() override;                          // slot 11
    // Makes the next executeCdb (only that one) start its command without waiting.
    void requestAsync() override;                            // slot 14
    // Withdraws a request that no command took up (a drive class that refused without sending).
    void clearAsyncRequest() { asyncRequested_ = false; }
    // 1 running, 0 finished good, -1 failed (sense and error text then set).
    std::int16_t pollCommand() override;                     // slot 15
    // Waits at most that long for the asynchronous command to end, through the library's
    // sleep (a test's clock then moves by the whole time); pollCommand then tells its end.
    void awaitCommand(std::uint32_t milliseconds);
    virtual bool rezeroUnit();                               // slot 17
    virtual bool inquiry();                                  // slot 18
    // The status: 0 when the unit is ready.
    virtual std::uint16_t testUnitReady();                   // slot 19

    // Makes the command path for (hostAdapter, target, LUN 0), reads the device type and the
    // INQUIRY reply and identifies the drive class. The first argument is not used.
    bool attach(int unused, int hostAdapter, int target);
    // One command: cdbLength 6, 10 or 12; direction 0 data in, 1 data out, other: none.
    // A command answered with the unit attention of a reset or a changed medium (29/xx, 28/00)
    // was not carried out: it is sent again, at most kMostUnitAttentionResends times in a row,
    // asynchronous ones too (pollCommand sends them again and tells them running). A
    // SYNCHRONIZE CACHE refused while the drive is busy is sent again within its time-out.
    std::uint16_t executeCdb(int cdbLength, const std::uint8_t* cdb, std::uint32_t transferLength, int direction);
    // Repeats the command while the drive says it is becoming ready (04/01, 04/04-09, 21/00,
    // 21/02, 24/00), until the operation code's time-out has passed on the library's clock;
    // returns the last status.
    std::uint16_t executeCdbRetry(int cdbLength, const std::uint8_t* cdb, std::uint32_t transferLength,
                                  int direction);

    // Gives up the asynchronous command still running after limitSeconds: it is aborted,
    // and the error text names it and the limit.
    void abandonCommand(std::uint32_t limitSeconds);
    // Told the text of a command that ran past its time-out; answers true when it passed the
    // text on as a message, so that no box stops the host. Without one, or when it answers
    // false, the transport's box shows the time-out.
    using TimeoutNotice = bool (*)(void* owner, const char* text);
    void setTimeoutNotice(TimeoutNotice notice, void* owner);
    // The operation code of the last command started.
    std::uint8_t lastOpcode() const { return lastOpcode_; }
    // Whether the last command ended without the drive's answer: it ran past its time-out, or
    // was not sent while the drive still holds one that did. Its sense is empty then.
    bool lastCommandUnanswered();
    // Whether a command was sent again after the unit attention of a changed medium since the
    // last call: the caller's knowledge of the disc may be stale although the command passed.
    bool takeMediumChangeNotice() { return std::exchange(mediumChangeNoticed_, false); }
    // The last command the drive refused with sense data since forgetRefusal (re-sends ended),
    // so that a step that failed can name it although later commands passed; null when none.
    struct Refusal {
        std::uint8_t opcode = 0;
        std::uint8_t sense[32] = {};
    };
    const Refusal* lastRefusal() const { return refused_ ? &refusal_ : nullptr; }
    void forgetRefusal() { refused_ = false; }

    const std::uint8_t* getInquiryData() const { return inquiryData_; }
    std::uint8_t* inquiryData() { return inquiryData_; }
    std::uint32_t getOsError() const { return osError_; }
    std::uint8_t* getSenseBuffer() { return senseData_; }
    std::uint8_t* getTransferBuffer() { return transferBuffer_; }
    std::uint32_t getCommandTimeout(std::uint8_t opcode) const { return timeouts_[opcode]; }
    std::int16_t getHostAdapter() const { return hostAdapter_; }
    std::int16_t getTargetId() const { return targetId_; }
    std::int16_t driveClassIndex() const { return driveClass_; }
    std::uint16_t lastStatus() const { return lastStatus_; }
    bool isAttached() const { return attached_; }
    bool deviceListLogging() const { return deviceListLogging_; }

    // The caller's buffer from now on, not owned; the caller keeps it alive.
    void setTransferBuffer(std::uint8_t* buffer);
    void setSenseBuffer(std::uint8_t* buffer);
    // Told of every transfer or sense buffer an object frees, before it is freed; returns the
    // previous listener. Lets a test see that two objects sharing buffers free each once.
    using BufferReleaseListener = void (*)(const void* buffer);
    static BufferReleaseListener setBufferReleaseListener(BufferReleaseListener listener);
    void setTransferLength(std::uint32_t length) { transferLength_ = length; }
    void setAllCommandTimeouts(std::uint32_t seconds);
    // Returns the previous value, so that a caller can put it back.
    std::uint32_t setCommandTimeout(std::uint8_t opcode, std::uint32_t seconds);
    // The error text becomes the value of key in section "ERROR" of "MSG\SCSI.MSG".
    void setErrorFromMessageFile(const char* key);

    static constexpr int kMostUnitAttentionResends = 3;
    static constexpr std::uint32_t kTransferBufferBytes = 310000;
    static constexpr std::uint32_t kDefaultTimeoutSeconds = 240;
    static constexpr std::int16_t kUnknownDriveClass = 999;

protected:
    void setError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Sense, OS error and error text of a failed command, from the channel.
    void recordFailure();

    bool attached_ = false;
    std::uint8_t inquiryData_[44] = {};
    std::int16_t driveClass_ = kUnknownDriveClass;
    bool deviceListLogging_ = false;
    std::uint32_t osError_ = 0;
    char errorText_[256] = {};
    std::uint16_t lastStatus_ = 0;
    std::uint8_t* senseData_ = nullptr;
    bool ownsSense_ = false;
    std::uint8_t pendingCdb_[12] = {};
    bool asyncRequested_ = false;
    ScsiManager* manager_;
    std::int16_t hostAdapter_ = 0;
    std::int16_t targetId_ = 0;
    std::uint8_t lastOpcode_ = 0;
    AspiCmd* command_ = nullptr;
    std::uint32_t timeouts_[256];
    std::uint8_t* transferBuffer_ = nullptr;
    bool ownsTransferBuffer_ = false;
    HGLOBAL transferMemory_ = nullptr;
    std::uint32_t transferLength_ = 0;

private:
    std::uint16_t executeAsync(int group, std::uint8_t flags, const std::uint8_t* cdb, std::uint32_t transferLength);
    // After a failure whose sense is in the sense buffer: whether the command is to go out again
    // because the drive reported a reset or a changed medium instead of carrying it out, and
    // fewer than kMostUnitAttentionResends such re-sends of it came before.
    bool resendAfterUnitAttention(std::uint8_t opcode, int& resends);
    // The same for a SYNCHRONIZE CACHE the drive refuses while it is busy (NOT READY 04/01,
    // 04/04-09): sent again after a pause that doubles from 2 ms to 100 ms, until the opcode's
    // time-out has passed since its first refusal on the library's clock.
    struct BusyResends {
        std::int64_t since = -1;
        std::uint32_t pauseMs = 2;
    };
    bool resendWhileBusy(BusyResends& busy);
    // The error text of a command the drive never answered; true when there was one.
    bool describeUnanswered(std::uint8_t opcode, std::uint32_t timeoutSeconds);

    // The asynchronous command in flight, for sending it again.
    int pendingGroup_ = 0;
    std::uint8_t pendingFlags_ = 0;
    std::uint32_t pendingLength_ = 0;
    int pendingResends_ = 0;
    bool mediumChangeNoticed_ = false;
    // Keeps the sense of a failed command that carries one as the last refusal.
    void noteRefusal(std::uint8_t opcode);
    Refusal refusal_;
    bool refused_ = false;
    TimeoutNotice timeoutNotice_ = nullptr;
    void* timeoutNoticeOwner_ = nullptr;
    void releaseTransferBuffer();
};
