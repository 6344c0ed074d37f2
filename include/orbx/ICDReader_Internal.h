#pragma once
// A drive as the disc object and the other objects of the drive layer see it (interface
// 22): the reader's slots, then mode pages, disc information, sector reads and the media
// information of a disc type. Every operation takes the drive's lock.
#include "orbx/ICDReader.h"

struct ReadRequest;

namespace orbx {

class ICDInfo;
class IInterface;
class IModePage;

class ICDReader_Internal : public ICDReader {
public:
    virtual IModePage* ModeSense(std::int32_t pageCode, std::int32_t subpage) = 0;  // slot 24
    virtual bool ModeSelect(IModePage* page) = 0;                            // slot 25
    virtual ICDInfo* ReadDiscInfo(std::uint32_t flags) = 0;                  // slot 26
    // The disc type's "Read" with the caller's buffer.
    virtual bool ReadSectors(std::int32_t discType, void* destination, std::uint32_t size,
                             const ReadRequest* request, std::uint32_t* bytesRead,
                             std::uint32_t* bytesPerSector) = 0;             // slot 27
    virtual std::int32_t GetBlockingFactor(std::int32_t discType) = 0;       // slot 28
    virtual IInterface* CreateMediaManufacturerInfo(std::int32_t discType) = 0;  // slot 29
    virtual IInterface* CreateMediaBCAInfo(std::int32_t discType) = 0;       // slot 30
    virtual IEnum* EnumWriteSpeeds(std::int32_t discType) = 0;               // slot 31

protected:
    ~ICDReader_Internal() = default;
};

} // namespace orbx
