#pragma once
// A "winHandle" URI that carries an icon handle and owns it until someone takes it over.
#include "tavu/CURI.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// Its text is "winHandle:/" and the handle value in decimal; it stays so after the release.
class CWin32IconHandleURI : public CURI {
public:
    explicit CWin32IconHandleURI(HICON handle);
    ~CWin32IconHandleURI() override;
    // One owner of the handle: a copy would destroy the icon a second time. A clone is a
    // plain CURI of the same text, without the handle.
    CWin32IconHandleURI(const CWin32IconHandleURI&) = delete;
    CWin32IconHandleURI& operator=(const CWin32IconHandleURI&) = delete;

    // The caller owns the icon from now on; the URI no longer destroys it.
    HICON releaseHandle();

private:
    HICON handle_;
};

// A new CWin32IconHandleURI that takes the handle over.
P<IURI> makeIconHandleURI(HICON handle);

} // namespace tavu::win32
