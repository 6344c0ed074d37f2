#pragma once
// The drives of the manager's enumeration as the commands name them: by their number in the
// list of `orbx-host drives`, or by their drive letter ("E" or "E:").
#include "orbx/Ref.h"

#include <string>

namespace orbx {
class ICDReader;
class ICDReader_Internal;
}

namespace host {

class OrbxLibrary;

// Runs the enumeration; answers the number of drives.
int enumerateDrives(const OrbxLibrary& library);
// Why the enumeration found no drive, when the pass-through module refused the scenario it
// was given ("no drives: the scenario ... was refused: <its reason>"); empty otherwise.
std::string noDrivesReason(const OrbxLibrary& library);
// Null, with the line to show in error, when no drive answers to the name.
orbx::Ref<orbx::ICDReader_Internal> chooseDrive(const OrbxLibrary& library, const std::wstring& name, std::string& error);
// The same among the drives of the enumeration already run, which a second drive of one
// command is chosen from: a new enumeration would leave the first drive's object behind.
orbx::Ref<orbx::ICDReader_Internal> findDrive(const OrbxLibrary& library, const std::wstring& name, std::string& error);
// "EMUDRV VIRTUAL DVD-RW 1.00": vendor, product and revision as the drive reports them.
std::string driveTitle(orbx::ICDReader* drive);
// The drive letter with its colon, or empty.
std::string driveLetter(orbx::ICDReader* drive);

} // namespace host
