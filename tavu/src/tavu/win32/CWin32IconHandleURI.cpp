#include "tavu/win32/CWin32IconHandleURI.h"

#include "tavu/numberConv.h"

#include <cstdint>

namespace tavu::win32 {

CWin32IconHandleURI::CWin32IconHandleURI(HICON handle)
    : CURI(String("winHandle"),
           String("/") + tavu::toString(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(handle))), String(),
           String(), String(), String(), String()),
      handle_(handle)
{
}

CWin32IconHandleURI::~CWin32IconHandleURI()
{
    if (handle_) DestroyIcon(handle_);
}

HICON CWin32IconHandleURI::releaseHandle()
{
    HICON handle = handle_;
    handle_ = nullptr;
    return handle;
}

P<IURI> makeIconHandleURI(HICON handle)
{
    return P<IURI>::adopt(new CWin32IconHandleURI(handle));
}

} // namespace tavu::win32
