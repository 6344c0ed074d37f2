#pragma once
// Copies what the file systems of a data disc hold into a data project: its tree (as nodes
// whose sources point into the disc), its label, the names of its file systems and its
// El Torito boot image with the boot options.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ICDR;
class ICDRom;
class IFolderPopulatorCallback;
class IProject;

enum CopyFlags : std::uint32_t {
    CopyTree = 0x1,         // the disc's folders and files into the root folder
    CopyBootImage = 0x2,    // the boot image and its options into the El Torito component
    CopyLabel = 0x4,        // the volume name as the label
    CopyFilesystems = 0x8,  // the names of the file systems found
};

class IFilesystemCopy : public IInterface {
public:
    // Whether the disc holds file systems that the copy reads; reports why not.
    virtual bool CheckSource(ICDRom* disc) = 0;                              // slot 3
    virtual bool SetSource(ICDR* disc) = 0;                                  // slot 4
    // Takes the project's "Data" and "ElTorito" components.
    virtual bool SetProject(IProject* project) = 0;                          // slot 5
    // Hears the population of the tree; may be null.
    virtual bool SetCallback(IFolderPopulatorCallback* callback) = 0;        // slot 6
    // False without a source or a data component (or, for CopyBootImage, an El Torito
    // component), for a disc without file-system information, without a data track, or
    // when no file system could be read.
    virtual bool Copy(std::uint32_t flags) = 0;                              // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IFilesystemCopy() = default;
};

} // namespace orbx
