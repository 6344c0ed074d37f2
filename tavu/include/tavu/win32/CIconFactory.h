#pragma once
#include "tavu/CObject.h"
#include "tavu/IIconFactory.h"
#include "tavu/win32/windowsApi.h"

#include <commctrl.h>

namespace tavu::win32 {

// Icons from icon URIs: "winsysicon" (an index of the system's small-icon list), "iconfile"
// (an icon file and index), "winresicon" (an icon resource of a library, extracted in the size
// asked for), "embeddedresourceicon" (the pixels themselves) and, through loadIconHandle,
// module resources, handles and icon files.
class CIconFactory : public CObject, public virtual IIconFactory {
public:
    // The largest side an embedded icon may claim; Windows' own icons stop at 256.
    static constexpr std::int32_t MaxEmbeddedSide = 1024;

    CIconFactory();
    // The stock table of a newer or an older shell.
    explicit CIconFactory(bool newerShell);

    P<IIcon> loadIcon(const IURI& uri, std::int32_t width, std::int32_t height) override;
    P<IIcon> tryLoadIcon(const IURI& uri, std::int32_t width, std::int32_t height) override;
    P<IURI> getStockIconURI(std::int32_t index) override;
    P<IURI> makeEmbeddedIconURI(const void* pixels, std::int32_t stride, std::int32_t rows) override;

private:
    P<IIcon> loadEmbedded(const IURI& uri);

    HIMAGELIST systemImageList_ = nullptr;
    bool newerShell_ = false;
};

} // namespace tavu::win32
