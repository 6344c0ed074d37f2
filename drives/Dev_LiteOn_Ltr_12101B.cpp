#include "drives/Dev_LiteOn_Ltr_12101B.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_LiteOn_Ltr_12101B";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::CloseOnly;
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_LiteOn_Ltr_12101B::Dev_LiteOn_Ltr_12101B(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_LiteOn_Ltr_12101B::~Dev_LiteOn_Ltr_12101B() = default;
