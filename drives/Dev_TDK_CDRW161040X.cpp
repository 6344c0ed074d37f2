#include "drives/Dev_TDK_CDRW161040X.h"

namespace {

const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 0};

AtapiMmcRecorder::Profile makeProfile()
{
    using R = AtapiMmcRecorder;
    R::Profile p;
    p.name = "Dev_TDK_CDRW161040X";
    p.speeds = kSpeeds;
    p.fixation = R::Fixation::CloseOnly;
    p.dao = R::Dao::Host15x10;
    return p;
}

} // namespace

Dev_TDK_CDRW161040X::Dev_TDK_CDRW161040X(ScsiManager* manager) : AtapiMmcRecorder(manager, makeProfile()) {}
Dev_TDK_CDRW161040X::~Dev_TDK_CDRW161040X() = default;
