#pragma once
// What the commands that read a whole disc share (copy, read): the creator of the process-wide
// registry for a copy or a dump project with the disc as its source, and the save of a disc
// image into a file of one of the serializers' formats.
#include "orbx/Ref.h"

#include <cstdint>
#include <string>

namespace orbx {
class ICDR;
class IDiscImage;
class IDiscImageCreator;
class IStatusDevice;
}

namespace host {

class OrbxLibrary;

// projectMaker: "ORBX_Project_CreateCopyProject" or "ORBX_Project_CreateDumpDiscImageProject".
// Null when the registry has no creator for the project or the creator refuses the disc as
// its source; the library's message went to the status device then.
orbx::Ref<orbx::IDiscImageCreator> sourceCreator(const OrbxLibrary& library, const char* projectMaker,
                                                 orbx::ICDR* source, orbx::IStatusDevice* status);

// The image saved by the process-wide serializer in the format (such as
// "fileformat.discimage.iso"); false when the serializer refused or failed.
bool saveImage(const OrbxLibrary& library, orbx::IDiscImage* image, const std::wstring& path, const char* formatId,
               orbx::IStatusDevice* status);

// "the DVD-ROM in EMUDRV DEMO READER 1.10"
std::string discInDrive(const OrbxLibrary& library, orbx::ICDR* disc);

// The size of a file, 0 when it cannot be read.
std::uint64_t fileBytes(const std::wstring& path);

} // namespace host
