#include "drives/Dev_MP7040A.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_MP7040A";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::Generic;
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_MP7040A::Dev_MP7040A(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_MP7040A::~Dev_MP7040A() = default;
