#include "drives/Dev_Samsung_SW408B.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_Samsung_SW408B";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::Generic;
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_Samsung_SW408B::Dev_Samsung_SW408B(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_Samsung_SW408B::~Dev_Samsung_SW408B() = default;
