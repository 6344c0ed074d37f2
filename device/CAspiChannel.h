#pragma once
// A channel to one target through the ASPI module's SendASPI32Command, with a completion event
// of its own.
#include "core/Win32.h"
#include "device/AspiRequestBlocks.h"
#include "device/ISCSIDeviceChannel.h"

class CAspiChannel final : public ISCSIDeviceChannel {
public:
    // Null when the event cannot be made or memory runs out.
    static CAspiChannel* create(int hostAdapter, int target, int lun);

    void release() override;
    int getDeviceType() override;
    int getHostAdapter() override { return hostAdapter_; }
    int getTarget() override { return target_; }
    int getLun() override { return lun_; }
    void getSense(std::uint8_t* out) override;
    void getOsError(std::uint32_t* out) override { *out = osError_; }
    bool execute(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer, const std::uint8_t* cdb,
                 std::uint32_t timeoutSeconds) override;
    bool executeAsync(int group, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
                      const std::uint8_t* cdb, std::uint32_t timeoutSeconds) override;
    int poll() override;
    std::uint32_t abort(void* srb) override;
    std::uint32_t resetDevice() override;
    const char* getErrorText() override { return errorText_; }
    ISCSIDeviceChannel* clone() override;

    // A synchronous command waits this long for its completion event.
    static constexpr DWORD kWaitMs = 720000;

private:
    CAspiChannel(int hostAdapter, int target, int lun, HANDLE event);
    ~CAspiChannel() override;

    // Sends again, without a pause, while the module answers busy; keeps each result.
    std::uint32_t send(void* srb);
    void sendTimeout(std::uint32_t timeoutSeconds);
    // False (with the error text) for a group other than 0, 1 or 2.
    bool cdbLength(int group, std::uint8_t* out);
    void fill(aspi::SrbExecScsiCmd* srb, std::uint8_t flags, std::uint32_t length, std::uint8_t* buffer,
              const std::uint8_t* cdb, std::uint8_t cdbLength);
    // The error text of a final SRB_Status other than good.
    void describeFailure(std::uint8_t status, std::uint32_t length, bool bufferLength);

    std::uint16_t timeoutHostAdapter_;
    std::uint16_t hostAdapter_;
    std::uint16_t target_;
    std::uint16_t lun_;
    std::uint8_t sense_[aspi::kSenseBytes] = {};
    std::uint32_t osError_ = 0;
    HANDLE event_;
    char errorText_[256] = {};
    std::uint32_t lastResult_ = 0;
    aspi::SrbExecScsiCmd* pending_ = nullptr;
    std::int64_t pendingStart_ = 0;  // seconds
};
