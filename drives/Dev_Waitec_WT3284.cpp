/*
 * Configures the shared ATAPI MMC recorder through a profile and overrides none of its commands.
 */
#include "drives/Dev_Waitec_WT3284.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_Waitec_WT3284";
    p.speeds = kSpeeds;
    p.writeTrace = false;
    // Six writes of 25 blocks make the usual 150-block pregap.
    p.dao = R::Dao::Async6x25;
    p.endDao = R::EndDao::TwoFlushes;
    p.initialSpeed = 0;
    return p;
}

} // namespace

Dev_Waitec_WT3284::Dev_Waitec_WT3284(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_Waitec_WT3284::~Dev_Waitec_WT3284() = default;
