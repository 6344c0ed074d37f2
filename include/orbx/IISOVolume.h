#pragma once
// An ISO 9660 volume: flags, the files outside the tree, and the El Torito boot settings.
#include "orbx/Win32MacroGuard.h"
#include "orbx/IVolume.h"

namespace orbx {

class IElToritoBootImage;
class IEnum;
class IFile;

class IISOVolume : public IVolume {
public:
    virtual bool SetFlags(std::uint32_t flags) = 0;                                  // slot 15
    virtual std::uint32_t GetFlags() = 0;                                            // slot 16
    virtual bool HasJoliet() = 0;                                                    // slot 17
    // A file outside the tree, at presetSector (-1: anywhere), with a reference; null when
    // the volume is locked.
    virtual IFile* CreateFile(IString* name, std::int32_t presetSector, IReadStream* data) = 0;  // slot 18
    virtual IEnum* EnumerateFiles() = 0;                                             // slot 19
    virtual void RemoveFile(IFile* file) = 0;                                        // slot 20
    virtual bool SetBootImage(IElToritoBootImage* image) = 0;                        // slot 21
    virtual bool SetBootImageStream(IReadStream* stream) = 0;                        // slot 22
    virtual IElToritoBootImage* GetBootImage() = 0;                                  // slot 23
    virtual IReadStream* GetBootImageStream() = 0;                                   // slot 24
    virtual bool HasBootImage() = 0;                                                 // slot 25

protected:
    ~IISOVolume() = default;
};

} // namespace orbx
