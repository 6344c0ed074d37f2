#pragma once
// DVD media that hold one session of one track over the whole disc: DVD-RAM, DVD+RW,
// DVD-RW in restricted overwrite and DVD-R DL written in one sequential pass. The whole
// capacity is usable.
#include "trackmodel/CSessionTrackModelBase.h"

#include <cstdint>

namespace orbx {

class ICDInfo;

class CDVDOneTrackOneSessionModel : public CSessionTrackModelBase {
public:
    bool CanRecord(ISessionTrackStructure* structure) override;              // slot 35
    // -1 once the one session is there.
    std::int32_t AppendSession() override;                                   // slot 41
    // The track at the requested pregap (0 for -1), its length rounded up to 16 blocks; the
    // one-track limit is left to CanRecord.
    std::int32_t AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                             std::int64_t postgap) override;                 // slot 42
    // 0 with the one track, else the capacity.
    std::int64_t GetSpaceForNextTrack(std::int64_t pregap) override;         // slot 50
    std::int64_t GetClosingReserve() override { return 0; }                 // slot 51
    std::int32_t GetMaxTrackCount() override { return 1; }                  // slot 54
    std::int32_t GetMaxSessionCount() override { return 1; }                // slot 55
    std::int32_t GetMaxTracksPerSession() override { return 1; }            // slot 56

    // Fills the empty model from the disc's replies, once, right after construction.
    void LoadFromDiscInformation(ICDInfo* info);

protected:
    explicit CDVDOneTrackOneSessionModel(std::int32_t type);
};

} // namespace orbx
