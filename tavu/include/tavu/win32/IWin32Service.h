#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu::win32 {

// One Windows service, named when the object was made. Failures are not thrown: the
// operations answer false or 0 and keep the Windows error code for getLastError.
class IWin32Service : public virtual IBase {
public:
    // True when the service runs afterwards; a paused service is stopped first.
    virtual bool Start() = 0;                                                   // slot 0
    // True when the service is stopped afterwards; its active dependants are stopped first.
    virtual bool Stop() = 0;                                                    // slot 1
    // A service state (SERVICE_STOPPED ... SERVICE_PAUSED), 0 when none was read. With wait,
    // a pending state is waited out for at most timeoutMs (at least 1000).
    virtual std::uint32_t getState(bool wait, std::uint32_t timeoutMs) = 0;     // slot 2
    // 0 no state read, 1 stopped, 2 any other state; read without waiting.
    virtual std::int32_t getRunState() = 0;                                     // slot 3
    virtual std::uint8_t getRunStateFlag() = 0;                                 // slot 4
    // The last Windows error an operation recorded; nothing clears it.
    virtual std::uint32_t getLastError() = 0;                                   // slot 5
};

} // namespace tavu::win32
