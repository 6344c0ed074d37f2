#pragma once
#include "tavu/CObject.h"
#include "tavu/win32/IWin32Icon.h"

namespace tavu::win32 {

// One icon handle; destroyed with the object when the object owns it.
class CIcon : public CObject, public virtual IWin32Icon {
public:
    CIcon(HICON handle, bool owns);
    ~CIcon() override;
    CIcon(const CIcon&) = delete;
    CIcon& operator=(const CIcon&) = delete;

    // From the colour bitmap, or half the mask's height for a monochrome icon; 0 by 0 when
    // the bitmaps cannot be read.
    IconSize getSize() override;
    void setOwnsHandle(bool owns) override { owns_ = owns; }
    bool ownsHandle() override { return owns_; }
    HICON getHandle() override { return handle_; }

private:
    HICON handle_;
    bool owns_;
};

} // namespace tavu::win32
