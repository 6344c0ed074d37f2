#pragma once
// Items of the shell namespace named as "shellid" URIs: one path segment per item of the
// item-id list, the item's bytes (without its 2-byte size field) as lower-case hexadecimal.
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/win32/windowsApi.h"

#include <shtypes.h>

namespace tavu::win32 {

// The empty list gives "shellid:/"; with asFolder the text ends with "/".
P<IURI> makeShellIdURI(const ITEMIDLIST* list, bool asFolder);

} // namespace tavu::win32
