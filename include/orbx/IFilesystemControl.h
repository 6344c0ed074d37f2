#pragma once
// Changes to a data disc's volume by path while the disc is written in fragments: the host's
// stream listener gets it before the fragments are made. Paths are "/"-separated, matched
// ignoring ASCII case, the first match in directory order winning; "/" names the root and a
// trailing "/" names a directory. Once the volume is built every change is refused.
// One thread at a time; never while the image makes fragments.
#include "orbx/IInterface.h"
#include "orbx/Win32MacroGuard.h"

#include <cstdint>

namespace orbx {

class IString;

class IFilesystemControl : public IInterface {
public:
    // A file named name in the directory at directoryPath, from source (any locator the
    // volume builder takes, or a path of a file of this volume, whose data it shares). False
    // when built, or when the path names no directory or the directory refuses it.
    virtual bool AddFile(IString* directoryPath, IString* name, IString* source) = 0;  // slot 3
    // Makes every missing directory of the path, the last component included; stops at a
    // file. Not refused once built.
    virtual void CreatePath(IString* path) = 0;                                    // slot 4
    virtual bool CreateDirectory(IString* parentPath, IString* name) = 0;         // slot 5
    // The parent's answer to removing the node; false when built or nothing is named.
    virtual bool Remove(IString* path) = 0;                                        // slot 6
    virtual bool Exists(IString* path) = 0;                                        // slot 7
    // Bytes the target still offers beyond the volume's estimated size (negative when the
    // volume is already too large); 0x7FFFFFFFFFFFFFFF without a target disc.
    virtual std::int64_t GetFreeSpace() = 0;                                       // slot 8
    // Releases the object's references and frees it; reached through Release.
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                      // slot 9

protected:
    ~IFilesystemControl() = default;
};

} // namespace orbx
