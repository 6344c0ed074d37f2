#pragma once
// Builders of the URIs by which icons travel: "winsysicon:" with an index of the shell's
// system image list, and "iconfile" with a file's host and path and the icon index as
// fragment (an empty fragment or "-1" meaning no index).
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu::win32 {

// A new CURI from decoded components; null narrow texts are absent components.
P<IURI> makeURI(const char* scheme, const String& path, const String& host, const char* port, const char* userInfo,
                const char* query, const String& fragment);

P<IURI> makeIconFileURI(const String& windowsPath, std::int32_t iconIndex);

P<IURI> makeSystemIconURI(std::int32_t imageListIndex);

} // namespace tavu::win32
