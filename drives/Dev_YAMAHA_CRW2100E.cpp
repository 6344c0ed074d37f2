/*
 * Configures the shared ATAPI MMC recorder through a profile and overrides none of its commands.
 */
#include "drives/Dev_YAMAHA_CRW2100E.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_YAMAHA_CRW2100E";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::CloseOnly;
    // 15 runs of 10 blocks make the usual 150-block pregap.
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_YAMAHA_CRW2100E::Dev_YAMAHA_CRW2100E(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_YAMAHA_CRW2100E::~Dev_YAMAHA_CRW2100E() = default;
