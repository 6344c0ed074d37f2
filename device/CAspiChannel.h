#pragma once
// A channel to one target through the ASPI module's SendASPI32Command, with a completion event
// of its own for the synchronous commands and another for the asynchronous request.
#include <vector>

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
    void awaitPending(std::uint32_t milliseconds) override;
    std::uint32_t abort(void* srb) override;
    std::uint32_t resetDevice() override;
    const char* getErrorText() override { return errorText_; }
    ISCSIDeviceChannel* clone() override;
    Unanswered unanswered() override { return unanswered_; }
    void abandon() override;

    // A synchronous command waits for its completion event as long as its own time-out, and
    // never longer than this.
    static constexpr DWORD kWaitMs = 720000;
    static DWORD waitMsFor(std::uint32_t timeoutSeconds);

    // How a synchronous command waits for its completion event (WaitForSingleObject unless
    // replaced), so that a test can make the wait itself fail; returns the one it replaces.
    using EventWait = DWORD (*)(HANDLE event, DWORD milliseconds);
    static EventWait setEventWait(EventWait wait);

private:
    CAspiChannel(int hostAdapter, int target, int lun, HANDLE event, HANDLE asyncEvent);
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
    // Aborts a request that has not ended; one the module still holds afterwards is kept as
    // held_ (an older held one is left to the module), one that ended is freed.
    void giveUp(aspi::SrbExecScsiCmd* srb);
    // A fresh event for the asynchronous requests after one was given up: the one it was sent
    // with stays open, as the module may yet signal it, but no later request waits on it.
    void retireAsyncEvent();
    // False, with the time-out's text, while a request given up is still held by the module;
    // frees it once it has ended.
    bool heldRequestEnded();

    std::uint16_t timeoutHostAdapter_;
    std::uint16_t hostAdapter_;
    std::uint16_t target_;
    std::uint16_t lun_;
    std::uint8_t sense_[aspi::kSenseBytes] = {};
    std::uint32_t osError_ = 0;
    HANDLE event_;
    // Apart from event_: a request given up may end late and signal its event, which must not
    // cut short the wait of a synchronous command sent after it.
    HANDLE asyncEvent_;
    std::vector<HANDLE> retiredEvents_;
    char errorText_[256] = {};
    std::uint32_t lastResult_ = 0;
    aspi::SrbExecScsiCmd* pending_ = nullptr;
    std::int64_t pendingStart_ = 0;  // seconds
    // A request given up that the module had not ended: it may still write into the block and
    // would take the drive's next command in its queue behind it.
    aspi::SrbExecScsiCmd* held_ = nullptr;
    Unanswered unanswered_ = Unanswered::No;
};
