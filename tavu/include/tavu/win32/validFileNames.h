#pragma once
// Names from outside (shell display names, titles, user input) made fit for Windows. Each
// forbidden character becomes the replacement, or its percent-encoding when the replacement
// is the null string; an empty replacement drops it. Beyond single characters the results
// also avoid what Windows would read differently from the text: the names "." and "..",
// trailing dots (Windows strips them) and the device names CON, PRN, AUX, NUL, COM1 to COM9
// and LPT1 to LPT9, with or without an extension.
#include "tavu/String.h"

namespace tavu::win32 {

// Control characters, 127 and < > : " / \ | ? * are forbidden; spaces around the name go.
String makeValidFileName(const String& name, const String& replacement);

// As makeValidFileName, but "/" separates names and stays, and each name between separators
// gets the rules of a file name. With keepDriveColon a ":" at index 1 (index 2 after a
// leading "/") stays.
String makeValidPath(const String& path, const String& replacement, bool keepDriveColon);

} // namespace tavu::win32
