#pragma once
// One host adapter, described by its SC_HA_INQUIRY when it is made.
#include "device/IHostAdapter.h"

class CAspiHostAdapter final : public IHostAdapter {
public:
    // Runs the inquiry of adapter n (index and number both n).
    explicit CAspiHostAdapter(int n);

    void release() override;
    bool isFailed() override { return failed_ != 0; }
    const char* getIdentifier() override { return identifier_; }
    std::uint32_t getMaxTransferLength() override { return maxTransferLength_; }
    std::uint32_t getTargetCount() override { return targetCount_; }
    ISCSIDeviceChannel* createChannel(int target) override;

    // What a reported maximum transfer length is raised to.
    static constexpr std::uint32_t kMinTransferLength = 32000;

private:
    ~CAspiHostAdapter() override = default;
    void inquire();
    // For an adapter that reports no target count: 2, or 8 when a device answers at 2 to 7.
    std::uint32_t probeTargetCount();

    std::int32_t index_;
    std::int32_t hostAdapter_;
    std::uint8_t failed_ = 1;
    char identifier_[17] = {};
    std::uint32_t maxTransferLength_ = 0;
    std::uint32_t targetCount_ = 0;
};
