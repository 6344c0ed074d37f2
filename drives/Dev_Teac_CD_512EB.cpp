/*
 * Configures the shared ATAPI MMC recorder through a profile of speeds, closing form and pregap
 * form, and overrides none of its commands.
 */
#include "drives/Dev_Teac_CD_512EB.h"

namespace {

// The zero ends the list.
const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_Teac_CD_512EB";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::CloseOnly;
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_Teac_CD_512EB::Dev_Teac_CD_512EB(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_Teac_CD_512EB::~Dev_Teac_CD_512EB() = default;
