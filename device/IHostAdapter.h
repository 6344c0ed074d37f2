#pragma once
// One host adapter of the ASPI module, as its inquiry described it.
#include <cstdint>

class ISCSIDeviceChannel;

class IHostAdapter {
public:
    // Deletes the adapter; channels made from it keep working (they hold only numbers).
    virtual void release() = 0;
    // True when the host-adapter inquiry did not complete.
    virtual bool isFailed() = 0;
    // The 16 characters of HA_Identifier, NUL-terminated.
    virtual const char* getIdentifier() = 0;
    // Never below 32000.
    virtual std::uint32_t getMaxTransferLength() = 0;
    virtual std::uint32_t getTargetCount() = 0;
    // A new channel to the target at LUN 0, with one owner (release it); null when out of
    // memory.
    virtual ISCSIDeviceChannel* createChannel(int target) = 0;

protected:
    virtual ~IHostAdapter() = default;
};
