#pragma once
// A disc in a drive (interface 9): the reader's view, then the operations with which the
// disc object is refreshed and laid out for writing.
#include "orbx/ICDRom.h"

namespace orbx {

class ICDInfo;
class IManager;

class ICDR : public ICDRom {
public:
    virtual IBlockReadStream* CreateReadStream(std::int32_t sectorFormat, std::int32_t firstTrack,
                                               std::int32_t trackCount) = 0;  // slot 63
    virtual bool Refresh(ICDInfo* info, bool pseudo) = 0;                    // slot 64
    // 0 empty, 1 appendable, 2 complete.
    virtual std::int32_t GetDiscStatus() = 0;                                // slot 65
    virtual std::int32_t GetFirstTrackOffset() = 0;                          // slot 66
    virtual std::int32_t GetReservedValue() = 0;                             // slot 67
    virtual const std::uint8_t* GetPmaEntry(std::int32_t trackNumber) = 0;   // slot 68
    virtual IManager* GetManager() = 0;                                      // slot 69, referenced
    virtual void RebuildLayout() = 0;                                        // slot 70
    virtual void PrepareSessions(std::int32_t count) = 0;                    // slot 71
    virtual bool IsSameDisc(ICDInfo* info) = 0;                              // slot 72

protected:
    ~ICDR() = default;
};

} // namespace orbx
