#include "drives/Dev_Yamaha4001.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_Yamaha4001";
    p.speeds = kSpeeds;
    p.speedTable = R::SpeedTable::Own;
    p.cachedPage = true;
    p.dao = R::Dao::CachedPage;
    p.erase = R::Erase::FullOnly;
    return p;
}

} // namespace

Dev_Yamaha4001::Dev_Yamaha4001(ScsiManager* manager) : Dev_Yamaha401(manager, makeProfile()) {}
Dev_Yamaha4001::~Dev_Yamaha4001() = default;
