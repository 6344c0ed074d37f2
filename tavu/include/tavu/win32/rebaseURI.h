#pragma once
// Where an item of a tree copied from one folder to another lands.
#include "tavu/IURI.h"
#include "tavu/P.h"

namespace tavu::win32 {

// The item expressed relative to fromFolder and resolved against toFolder; a relative item is
// resolved against toFolder as it is. Null for an empty item, for folders that are empty,
// relative or not folder URIs, for an item that cannot be made relative to fromFolder, and for
// a result that would not lie in toFolder (an item outside fromFolder, or dot segments that
// climb out once the path is decoded). A "file" target reached from another scheme gets a
// path that is valid on Windows, with every "%" as "_".
P<IURI> rebaseURI(const IURI& item, const IURI& fromFolder, const IURI& toFolder);

} // namespace tavu::win32
