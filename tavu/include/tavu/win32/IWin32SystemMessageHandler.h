#pragma once
#include "tavu/IBase.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// Sees each message that the system's loops retrieve before it is translated and dispatched.
class IWin32SystemMessageHandler : public virtual IBase {
public:
    // True consumes the message: no later handler sees it and it is not dispatched.
    virtual bool handleMessage(const MSG& message) = 0;  // slot 0
};

} // namespace tavu::win32
