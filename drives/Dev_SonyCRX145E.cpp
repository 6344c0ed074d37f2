#include "drives/Dev_SonyCRX145E.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 10, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_SonyCRX145E";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::Sony;
    p.dao = R::Dao::SonyLeadIn1;
    return p;
}

} // namespace

Dev_SonyCRX145E::Dev_SonyCRX145E(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_SonyCRX145E::~Dev_SonyCRX145E() = default;
