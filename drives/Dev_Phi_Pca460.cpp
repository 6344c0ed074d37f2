#include "drives/Dev_Phi_Pca460.h"

#include "driver/DriveTrace.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_Phi_Pca460";
    p.speeds = kSpeeds;
    p.selectByte1 = 0x12;
    p.keepsSpeed = true;
    p.fixation = R::Fixation::Generic;
    p.dao = R::Dao::Host15x10;
    p.trayFromInquiry = true;
    return p;
}

} // namespace

Dev_Phi_Pca460::Dev_Phi_Pca460(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile())
{
    DriveTrace("New Dev_Phi_Pca460\n");
}
Dev_Phi_Pca460::~Dev_Phi_Pca460() = default;
