#include "drives/Dev_LG8042B.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_LG8042B";
    p.speeds = kSpeeds;
    p.trackSessionBits = false;
    p.writeTrace = false;
    p.dao = R::Dao::Host6x25;
    p.endDao = R::EndDao::TimedWait;
    p.initialSpeed = 0;
    return p;
}

} // namespace

Dev_LG8042B::Dev_LG8042B(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_LG8042B::~Dev_LG8042B() = default;
