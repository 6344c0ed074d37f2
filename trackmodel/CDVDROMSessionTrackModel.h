#pragma once
// The DVD-ROM medium (disc type 3), made only from a disc in a drive: any number of
// sessions of one track each, requested pregaps honoured, always closed.
#include "trackmodel/CSessionTrackModelBase.h"

#include <cstdint>
#include <new>
#include <vector>

namespace orbx {

class ICDInfo;

class CDVDROMSessionTrackModel final : public CSessionTrackModelBase {
public:
    CDVDROMSessionTrackModel();

    bool CanRecord(ISessionTrackStructure* structure) override;              // slot 35
    // -1 while the last session has no track; sessions have no lead-in or lead-out.
    std::int32_t AppendSession() override;                                   // slot 41
    // The track behind the previous one at the requested pregap (0 for -1), its length as
    // asked.
    std::int32_t AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                             std::int64_t postgap) override;                 // slot 42
    bool SupportsPregapControl() override { return true; }                  // slot 46
    std::int64_t GetSpaceForNextTrack(std::int64_t) override { return 2147483647; }  // slot 50
    std::int64_t GetClosingReserve() override { return 16; }                // slot 51
    std::int32_t GetMaxTrackCount() override { return 2147483647; }         // slot 54
    std::int32_t GetMaxSessionCount() override { return 2147483647; }       // slot 55
    std::int32_t GetMaxTracksPerSession() override { return 2147483647; }   // slot 56

    // Fills the empty model from the disc's replies, once, right after construction.
    void LoadFromDiscInformation(ICDInfo* info);

protected:
    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CDVDROMSessionTrackModel(); }
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {}; }
};

} // namespace orbx
