#include "drives/Dev_SonyCRX100.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_SonyCRX100";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::Sony;
    p.dao = R::Dao::SonyLeadIn;
    return p;
}

} // namespace

Dev_SonyCRX100::Dev_SonyCRX100(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_SonyCRX100::~Dev_SonyCRX100() = default;
