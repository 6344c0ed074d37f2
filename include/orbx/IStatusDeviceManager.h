#pragma once
// The registry of status devices and the forwarding of their reports to the host's
// feedback. "from" is the device on whose behalf a call is made, or null.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IProperties;
class IStatusDevice;

class IStatusDeviceManager : public IInterface {
public:
    // Holds no reference: the device is removed before it goes.
    virtual void AddStatusDevice(IStatusDevice* device) = 0;                 // slot 3
    // The number removed, 0 or 1.
    virtual std::int32_t RemoveStatusDevice(IStatusDevice* device) = 0;      // slot 4
    virtual void Message(IInterface* from, std::int32_t context1, std::int32_t context2,
                         std::int32_t messageId, IProperties* parameters) = 0;  // slot 5
    virtual void SetProgress(IInterface* from, std::int32_t kind, std::int32_t percent) = 0;   // slot 6
    virtual void SetProgress2(IInterface* from, std::int32_t kind, std::int32_t percent) = 0;  // slot 7
    virtual bool IsAborted(IInterface* from, std::int32_t kind) = 0;         // slot 8
    virtual std::int32_t GetMessageClass(std::int32_t messageId) = 0;        // slot 9
    virtual void SetSpeed(IInterface* from, std::int32_t kind, std::uint64_t value) = 0;  // slot 10

protected:
    ~IStatusDeviceManager() = default;
};

} // namespace orbx
