#pragma once
// Icon handles for URIs of module resources ("winModRes"), handles in memory ("winHandle")
// and icon files (any other scheme).
#include "tavu/IURI.h"
#include "tavu/String.h"
#include "tavu/win32/windowsApi.h"

#include <cstdint>

namespace tavu::win32 {

// The decoded authority as a decimal module handle; the process's own module without one.
HMODULE moduleFromURI(const IURI& uri);
// The decoded path without its "/", each "*" a "#" (so "*101" names the resource id 101).
String resourceNameFromURI(const IURI& uri);
// The decoded path without its "/" as an unsigned decimal number; 0 without a path.
std::uint32_t numberFromURIPath(const IURI& uri);

// The icon, or null. `owns` tells whether the caller must destroy the handle: only a handle
// that a CWin32IconHandleURI gave up, or one loaded without LR_SHARED, is the caller's; a
// shared icon belongs to the system and a "winHandle" text from any other URI to whoever
// made it. A number that is not decimal throws CParseError "Error parsing integer.".
HICON loadIconHandle(const IURI& uri, std::int32_t width, std::int32_t height, std::uint32_t flags, bool& owns);

} // namespace tavu::win32
