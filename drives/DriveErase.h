#pragma once
// The erase of the recorders that blank by an asynchronous BLANK: the command is started, the
// drive is polled every 10 seconds until it ends.
#include <cstdint>

class ScsiDevice;

enum class EraseOutcome {
    Erased,           // the command ended good
    ErasedNoSense,    // it failed with additional sense code and qualifier 0: taken as done
    Failed,
};

// BLANK with the blanking type (0 the whole disc, 6 the last session). The polls end after
// kEraseWaitLimitMs with Failed, so that a drive that never ends does not hold the caller.
EraseOutcome EraseByBlank(ScsiDevice& device, std::uint8_t blankingType);

constexpr std::uint32_t kEraseWaitLimitMs = 80u * 60u * 1000u;
