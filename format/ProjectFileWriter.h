#pragma once
// Saves a project into the library's own project file (".vorprj").
#include <cstdint>

namespace orbx {

class IProject;
class IStatusDevice;
class IString;

// True when the file at path holds the whole project. The file is written beside the path
// first and only then put in its place, so a failed save leaves an earlier file as it was.
// A null status means the default status device; it hears only of a failure.
bool WriteProjectFile(IString* path, IProject* project, IStatusDevice* status);

// The 9-byte time record of a node's slot: the time, then the zone's code.
void PackTimeRecord(std::int64_t zone, std::uint64_t time, std::uint8_t out[9]);

} // namespace orbx
