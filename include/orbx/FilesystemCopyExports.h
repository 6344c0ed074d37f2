#pragma once
// The file-system copy's export: undecorated, C calling convention.
namespace orbx {
class IFilesystemCopy;
class IStatusDevice;
}

extern "C" {

// A new copy with one reference, reporting through the status device (null: the library's
// default one); null before ORBX_Project_SetManager has given the project family a manager.
orbx::IFilesystemCopy* ORBX_CreateFilesystemCopy(orbx::IStatusDevice* statusDevice);

} // extern "C"
