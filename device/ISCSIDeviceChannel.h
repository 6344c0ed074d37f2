#pragma once
// One target of a host adapter as the transport reaches it: commands with their sense data,
// one asynchronous request at a time. Every result is a value (false, -1, -2 or an ASPI
// status) with the reason in the channel's error text; nothing is thrown.
#include <cstdint>

class ISCSIDeviceChannel {
public:
    // Deletes the channel.
    virtual void release() = 0;
    // SRB_DeviceType; -1 without a transport, -2 when no device answers.
    virtual int getDeviceType() = 0;
    virtual int getHostAdapter() = 0;
    virtual int getTarget() = 0;
    virtual int getLun() = 0;
    // The 32 sense bytes of the last command.
    virtual void getSense(std::uint8_t* out) = 0;
    // The operating-system error the module left for the last command.
    virtual void getOsError(std::uint32_t* out) = 0;
    // group 0, 1, 2: a CDB of 6, 10, 12 bytes; flags 0x08 data in, 0x10 data out, 0 none.
    // Waits for the command's end; true when it completed good.
    virtual bool execute(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                         const std::uint8_t* cdb, std::uint32_t timeoutSeconds) = 0;
    // Only starts the command; poll tells its end.
    virtual bool executeAsync(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                              const std::uint8_t* cdb, std::uint32_t timeoutSeconds) = 0;
    // 1 running, 0 done good (or nothing pending), -1 failed.
    virtual int poll() = 0;
    // Waits at most that long for the pending request to end, less when the transport tells
    // its end sooner; poll says how it ended.
    virtual void awaitPending(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t abort(void* srb) = 0;
    virtual std::uint32_t resetDevice() = 0;
    virtual const char* getErrorText() = 0;
    // A new channel to the same adapter, target and LUN; null when out of memory.
    virtual ISCSIDeviceChannel* clone() = 0;

    // Why the last command ended without the drive's answer, if it did. WaitFailed: the wait
    // for its end failed or was abandoned; the transport has shown that in its own box.
    enum class Unanswered { No, TimedOut, EarlierHeld, WaitFailed };
    virtual Unanswered unanswered() = 0;
    // Gives up the pending asynchronous request: it is aborted, and while the module still
    // holds it every later command fails at once (Unanswered::EarlierHeld).
    virtual void abandon() = 0;

protected:
    virtual ~ISCSIDeviceChannel() = default;
};
