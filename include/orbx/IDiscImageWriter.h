#pragma once
// The disc-image writer (interface 88): it takes an image creator's disc image to a disc, in
// the steps of a recording, each a query (is the step wanted, from the options and the
// creator) and an action, in the order a host runs them: erase, image file, simulation,
// write, verification. Nothing inside the library runs the steps. One thread at a time;
// the host leaves the writer and its options alone while an action runs.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class ICDR;
class IDiscImage;
class IDiscImageCreator;
class IEnum;
class IFileFormat;
class IOptions;
class IOptionsFilterProvider;
class IProjectOptimizer;
class IStatusDevice;
class IString;
class IURLSerializer;

class IDiscImageWriter : public IInterface {
public:
    // Kept with a reference, duplicates allowed.
    virtual void AddProjectOptimizer(IProjectOptimizer* optimizer) = 0;     // slot 3
    // The first entry that is this pointer; nothing when there is none.
    virtual void RemoveProjectOptimizer(IProjectOptimizer* optimizer) = 0;  // slot 4
    // Over a copy of the kept list in order, holding each element; it keeps the writer alive,
    // and later adds and removals do not reach it.
    virtual IEnum* EnumProjectOptimizers() = 0;                             // slot 5
    virtual void SetStatusDevice(IStatusDevice* device) = 0;                // slot 6
    virtual IStatusDevice* GetStatusDevice() = 0;                           // slot 7, referenced
    // False, the old creator kept, when it refuses the target disc.
    virtual bool SetCreator(IDiscImageCreator* creator) = 0;                // slot 8
    // flags bit 0: plan on the disc object itself instead of a copy. False, nothing
    // changed, when the creator refuses the disc or (bit 0) the disc holds planned
    // sessions. A null disc only forgets the discs.
    virtual bool SetTarget(ICDR* disc, std::uint32_t flags) = 0;            // slot 9
    virtual IOptionsFilterProvider* GetOptionsFilterProvider() = 0;         // slot 10, referenced
    virtual void SetOptions(IOptions* options) = 0;                         // slot 11
    virtual IOptions* GetOptions() = 0;                                     // slot 12, referenced
    // Kept for the host; the writer's own steps take the process-wide serializer.
    virtual void SetURLSerializer(IURLSerializer* serializer) = 0;          // slot 13
    virtual IURLSerializer* GetURLSerializer() = 0;                         // slot 14, referenced
    virtual IFileFormat* GetImageFileFormat() = 0;                          // slot 15, referenced
    // The image-file URL takes the format's first extension at once.
    virtual void SetImageFileFormat(IFileFormat* format) = 0;               // slot 16
    // Null: the manager's temporary file as a file URL.
    virtual void SetImageFileURL(IString* url) = 0;                         // slot 17
    virtual IString* GetImageFileURL() = 0;                                 // slot 18, referenced
    // Asks the creator for its image; false keeps the image held before.
    virtual bool CreateImage() = 0;                                         // slot 19
    virtual IDiscImage* GetImage() = 0;                                     // slot 20, referenced
    virtual bool ShouldErase() = 0;                                         // slot 21
    // notBlankAfter (may be null): whether the disc in the drive is not blank afterwards.
    virtual bool Erase(bool* notBlankAfter) = 0;                            // slot 22
    virtual bool ShouldWriteImageFile() = 0;                                // slot 23
    // Saves the image to the image-file URL and continues with the image read back.
    virtual bool WriteImageFile() = 0;                                      // slot 24
    // Plans the image on the working disc.
    virtual bool PrepareTarget() = 0;                                       // slot 25
    virtual ICDR* GetTarget() = 0;                                          // slot 26, referenced
    virtual bool ShouldSimulate() = 0;                                      // slot 27
    virtual bool Simulate() = 0;                                            // slot 28
    virtual bool ShouldWriteDisc() = 0;                                     // slot 29
    virtual bool WriteDisc() = 0;                                           // slot 30
    // Option Verify, and no when no session of a sessioned image has a verifier (audio and
    // video sessions have none).
    virtual bool ShouldVerify() = 0;                                        // slot 31
    // False with -121 when the image held nothing to compare.
    virtual bool Verify(ICDR* disc) = 0;                                    // slot 32
    // Deletes a written image file and forgets the image; always true.
    virtual bool Reset() = 0;                                               // slot 33
    // Whether the disc is the one the writer planned on, not another one in the drive.
    virtual bool IsOriginalDisc(ICDR* disc) = 0;                            // slot 34
    virtual void DeletingDestructor(std::uint32_t flags) = 0;               // slot 35

protected:
    ~IDiscImageWriter() = default;
};

} // namespace orbx
