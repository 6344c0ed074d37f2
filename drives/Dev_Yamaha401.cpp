#include "drives/Dev_Yamaha401.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_Yamaha401";
    p.speeds = kSpeeds;
    p.speedTable = R::SpeedTable::Own;
    p.cachedPage = true;
    p.dao = R::Dao::CachedPage;
    p.trayFromInquiry = true;
    p.erase = R::Erase::None;
    return p;
}

} // namespace

Dev_Yamaha401::Dev_Yamaha401(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_Yamaha401::Dev_Yamaha401(ScsiManager* manager, const Profile& profile) : AtapiMmcRecorder(manager, profile) {}
Dev_Yamaha401::~Dev_Yamaha401() = default;
