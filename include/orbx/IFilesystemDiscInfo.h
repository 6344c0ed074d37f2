#pragma once
// What a multisession build takes from the disc it extends (its regions, recognition
// sequence, UDF sequence location and disc-information file) and what a host learns of a
// disc's file systems. The file-system detection implements it.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IElToritoBootImage;
class IReadStream;

class IFilesystemDiscInfo : public IInterface {
public:
    virtual std::uint32_t GetRegionCount() = 0;                              // slot 3
    virtual std::uint64_t GetRegionStart(std::uint32_t index) = 0;           // slot 4
    virtual std::uint64_t GetRegionEnd(std::uint32_t index) = 0;             // slot 5
    virtual std::uint64_t GetRegionLength(std::uint32_t index) = 0;          // slot 6
    // 0 system area, 1 anchor at 256, 2 second anchor, 3 recognition sequence, 4 volume
    // space, 5 metadata extent, 6 space between.
    virtual std::uint32_t GetRegionKind(std::uint32_t index) = 0;            // slot 7
    virtual std::int32_t GetRecognitionRegion() = 0;                         // slot 8
    virtual std::int32_t GetFirstAnchorRegion() = 0;                         // slot 9
    virtual std::int32_t GetSecondAnchorRegion() = 0;                        // slot 10
    virtual const std::uint8_t* GetRecognitionSequence() = 0;                // slot 11
    virtual std::int32_t GetRecognitionSequenceSize() = 0;                   // slot 12
    virtual std::uint64_t GetMainSequenceLocation() = 0;                     // slot 13
    virtual std::uint32_t GetUdfRevision() = 0;                              // slot 14
    // A new stream of the disc's disc-information file, null without one.
    virtual IReadStream* GetDiscInfoFile() = 0;                              // slot 15
    virtual std::uint64_t GetDiscInfoLocation() = 0;                         // slot 16
    virtual IElToritoBootImage* GetBootImage() = 0;                          // slot 17
    virtual std::uint64_t GetBootImageSector() = 0;                          // slot 18
    virtual std::uint64_t GetBootImageSize() = 0;                            // slot 19
    virtual IEnum* GetFilesystemNames() = 0;                                 // slot 20
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 21

protected:
    ~IFilesystemDiscInfo() = default;
};

} // namespace orbx
