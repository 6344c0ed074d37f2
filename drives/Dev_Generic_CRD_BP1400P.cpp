#include "drives/Dev_Generic_CRD_BP1400P.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_Generic_CRD_BP1400P";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::CloseOnly;
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_Generic_CRD_BP1400P::Dev_Generic_CRD_BP1400P(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_Generic_CRD_BP1400P::~Dev_Generic_CRD_BP1400P() = default;
