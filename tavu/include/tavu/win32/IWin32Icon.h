/*
 * Adds to an icon its Windows HICON and a flag, readable and settable, for owning that handle.
 */
#pragma once
#include "tavu/IIcon.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

class IWin32Icon : public virtual IIcon {
public:
    virtual void setOwnsHandle(bool owns) = 0;  // slot 0
    virtual bool ownsHandle() = 0;              // slot 1
    virtual HICON getHandle() = 0;              // slot 2
};

} // namespace tavu::win32
