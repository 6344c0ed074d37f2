#include "drives/Dev_LG8120B.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_LG8120B";
    p.speeds = kSpeeds;
    p.speedTable = R::SpeedTable::Own;
    p.trackSessionBits = false;
    p.writeTrace = false;
    p.dao = R::Dao::Host6x25;
    p.endDao = R::EndDao::TimedWait;
    p.initialSpeed = 0;
    return p;
}

} // namespace

Dev_LG8120B::Dev_LG8120B(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_LG8120B::~Dev_LG8120B() = default;
