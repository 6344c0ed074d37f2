#pragma once
// Loads a project from the library's own project file (".vorprj").
namespace chf {
class IStream;
}

namespace orbx {

class IProject;
class IStatusDevice;
class IString;

// Whether the file at path is a chunk file with the project file's tag. Reports nothing.
bool ProbeProjectFile(IString* path);

// A new project (one reference, the caller's) built from the file at path, or null. A file
// that cannot be opened is reported as -19; a file that breaks the format gives null without
// a message; any other failure is reported as -19 when the system has an error code for it.
// A null status means the default status device.
IProject* ReadProjectFile(IString* path, IStatusDevice* status);

// The same from the bytes of a stream positioned anywhere; path names the file in reports
// and may be null.
IProject* ReadProjectStream(chf::IStream* stream, IString* path, IStatusDevice* status);

} // namespace orbx
