#pragma once
// The command path of one opened device: it owns the device's channel and forwards to it,
// answering with a failure value when there is none.
#include <cstdint>

#include "device/ISCSIDeviceChannel.h"

class AspiCmd {
public:
    // Takes a channel of adapter ha for the target when ha is a known adapter; otherwise
    // "Host not found." goes to the AspiManager's error text and there is no channel. The
    // LUN is only stored.
    AspiCmd(std::int16_t hostAdapter, std::int16_t target, std::int16_t lun);
    ~AspiCmd();
    AspiCmd(const AspiCmd&) = delete;
    AspiCmd& operator=(const AspiCmd&) = delete;

    bool execute(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer, const std::uint8_t* cdb,
                 std::uint32_t timeoutSeconds);
    bool executeAsync(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                      const std::uint8_t* cdb, std::uint32_t timeoutSeconds);
    int poll();
    // Sleeps the time without a channel.
    void awaitPending(std::uint32_t milliseconds);
    // Unanswered::No without a channel.
    ISCSIDeviceChannel::Unanswered unanswered();
    void abandon();
    int getDeviceType();
    void getSense(std::uint8_t* out);
    void getOsError(std::uint32_t* out);
    const char* getErrorText();
    std::int16_t getLun() const { return lun_; }
    bool hasChannel() const { return channel_ != nullptr; }

private:
    ISCSIDeviceChannel* channel_ = nullptr;
    std::int16_t hostAdapter_;
    std::int16_t target_;
    std::int16_t lun_;
};
