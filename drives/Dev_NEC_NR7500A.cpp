#include "drives/Dev_NEC_NR7500A.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_NEC_NR7500A";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::CloseOnly;
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_NEC_NR7500A::Dev_NEC_NR7500A(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_NEC_NR7500A::~Dev_NEC_NR7500A() = default;
