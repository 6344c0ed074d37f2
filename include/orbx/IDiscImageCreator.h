#pragma once
// What turns a project into a disc image (interface 76), and what it tells the host and
// the writer about that image: its size, the discs it fits, whether a disc can take it or
// must be erased first, and which write options suit it on a drive and disc type. Every
// creator's object continues its table after slot 17 (its destructor, then its own).
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IAcceptableDiscTypes;
class ICDR;
class ICDWriter;
class IDiscImage;
class IOptionsFilterProviderAndListener;
class IProject;
class IStatusDevice;

class IDiscImageCreator : public IInterface {
public:
    // The creator's provider for the pair, referenced; null while it has nothing to
    // describe.
    virtual IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* drive,
                                                                        std::int32_t discType) = 0;  // slot 3
    // Builds the image, or hands out the one already built; referenced, null on failure.
    virtual IDiscImage* CreateDiscImage() = 0;                               // slot 4
    virtual std::int64_t GetImageSizeInBlocks() = 0;                         // slot 5
    virtual std::int64_t GetImageSizeInBytes() = 0;                          // slot 6
    virtual std::int64_t BlocksToBytes(std::int64_t blocks) = 0;             // slot 7
    // False after a message with the disc type ("%_DT%", "DT") was sent and set as the
    // calling thread's last error.
    virtual bool CheckTarget(ICDR* disc) = 0;                                // slot 8
    // A copy of the creator's list, with one reference.
    virtual IAcceptableDiscTypes* GetAcceptableDiscTypes() = 0;             // slot 9
    virtual bool NeedsImageFile(ICDR* disc) = 0;                             // slot 10
    virtual bool NeedsErase(ICDR* disc) = 0;                                 // slot 11
    // Takes the project (referenced) when AcceptsProject says so.
    virtual bool SetProject(IProject* project) = 0;                          // slot 12
    virtual bool AcceptsProject(IProject* project) = 0;                      // slot 13
    virtual IProject* GetProject() = 0;                                      // slot 14, referenced or null
    virtual std::int32_t GetImageKind() = 0;                                 // slot 15
    virtual bool SetImageKind(std::int32_t kind) = 0;                        // slot 16
    // Null: the device the creator was made with.
    virtual void SetStatusDevice(IStatusDevice* device) = 0;                 // slot 17

protected:
    ~IDiscImageCreator() = default;
};

} // namespace orbx
