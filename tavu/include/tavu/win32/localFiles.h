#pragma once
// Files named by "file" URIs (or URIs without scheme) as Windows paths, for the settings
// stores' safe rewrite: a new file is written beside the old one and moved over it.
#include "tavu/String.h"

namespace tavu {
class IURI;
}

namespace tavu::win32 {

// True for a "file" URI or one without scheme that has a path.
bool isLocalFileURI(const IURI& uri);
// The Windows path of such a URI: "/C:/a/b" gives "C:\a\b", a host gives a UNC path.
String toLocalPath(const IURI& uri);
// Moves source over target in one step, replacing target and flushing the move to disk
// before returning. Windows errors become exceptions as throwWin32Error makes them.
void replaceLocalFile(const IURI& source, const IURI& target);
// Deletes the file if it exists; errors are ignored (used to clean up after a failure).
void deleteLocalFileQuietly(const IURI& uri);

} // namespace tavu::win32
