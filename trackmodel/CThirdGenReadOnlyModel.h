#pragma once
// The read-only third-generation media, BD-ROM, BD-R (RR) and HD DVD-ROM (disc types 13, 15
// and 17): one session of one track that spans the disc.
#include "trackmodel/CSessionTrackModelBase.h"

#include <cstdint>
#include <new>
#include <vector>

namespace orbx {

class ICDInfo;

class CThirdGenReadOnlyModel : public CSessionTrackModelBase {
public:
    explicit CThirdGenReadOnlyModel(std::int32_t type) : CThirdGenReadOnlyModel(type, false) {}

    bool CanRecord(ISessionTrackStructure* structure) override;              // slot 35
    // -1 once the one session is there.
    std::int32_t AppendSession() override;                                   // slot 41
    // The track at the requested pregap (0 for -1), its length as asked; -1 for a second one.
    std::int32_t AppendTrack(std::int64_t length, std::int32_t trackMode, std::int64_t pregap,
                             std::int64_t postgap) override;                 // slot 42
    std::int64_t GetSpaceForNextTrack(std::int64_t) override { return 2147483647; }  // slot 50
    std::int64_t GetClosingReserve() override { return 48; }                // slot 51
    std::int32_t GetMaxTrackCount() override { return 1; }                  // slot 54
    std::int32_t GetMaxSessionCount() override { return 1; }                // slot 55
    std::int32_t GetMaxTracksPerSession() override { return 1; }            // slot 56

    // Fills the empty model from the disc's replies, once, right after construction: always
    // one track over the whole disc.
    void LoadFromDiscInformation(ICDInfo* info);

protected:
    CThirdGenReadOnlyModel(std::int32_t type, bool isRewritable);

    CSessionTrackModelBase* newBlankOfClass() override { return new (std::nothrow) CThirdGenReadOnlyModel(discType); }
    std::vector<std::int64_t> capacityList(std::int64_t) override { return {}; }

    // closed from the disc status; the one session and track when the disc is closed or
    // always is true.
    void loadSingleTrack(ICDInfo* info, bool always);
};

} // namespace orbx
