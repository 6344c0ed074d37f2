#include "drives/Dev_SonyCRX140E.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_SonyCRX140E";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::Sony;
    p.dao = R::Dao::SonyLeadIn;
    return p;
}

} // namespace

Dev_SonyCRX140E::Dev_SonyCRX140E(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_SonyCRX140E::~Dev_SonyCRX140E() = default;
