#include "drives/Dev_HP8100.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_HP8100";
    p.speeds = kSpeeds;
    p.trayFromInquiry = true;
    return p;
}

} // namespace

Dev_HP8100::Dev_HP8100(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_HP8100::~Dev_HP8100() = default;
