#pragma once
// Items of the shell namespace named as "shellid" URIs: one path segment per item of the
// item-id list, the item's data (without its 2-byte size field) as lower-case hexadecimal.
// A null or empty list, the desktop, is "shellid:/"; a folder may carry one more "/".
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/win32/CItemIDList.h"
#include "tavu/win32/windowsApi.h"

#include <shtypes.h>

namespace tavu::win32 {

// With asFolder the text always ends with "/".
P<IURI> itemIDListToURI(const CItemIDList& list, bool asFolder);
P<IURI> makeShellIdURI(const ITEMIDLIST* list, bool asFolder);

// The list a "shellid" URI names; "shellid:/" is a null list. Another scheme throws
// CURITypeNotSupportedError, a path that does not begin with "/" or a segment too long for an
// item's 16-bit size CURIFormatError, a character that is no hexadecimal digit CParseError
// "Error parsing hex data.". Both letter cases are read; an odd last digit is dropped.
P<CItemIDList> uriToItemIDList(const IURI& uri);

} // namespace tavu::win32
