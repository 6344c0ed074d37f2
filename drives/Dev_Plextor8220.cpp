#include "drives/Dev_Plextor8220.h"

#include "driver/DriveTrace.h"

namespace {
const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 8, 0};
} // namespace

const char* Dev_Plextor8220::traceName() const { return "Dev_Plextor8220"; }
const std::uint32_t* Dev_Plextor8220::defaultSpeeds() const { return kSpeeds; }

void Dev_Plextor8220::applyReportedSpeed(std::uint32_t factor, WriteParameters* out)
{
    out->speedCode = static_cast<std::int16_t>(SpeedFactorToCode(static_cast<std::int32_t>(factor)));
    DriveTrace("Dev_Plextor8220 :: GetConfig cnf.speed: %d\n", out->speedCode);
}

void Dev_Plextor8220::traceSetConfig(int point, const WriteParameters& in)
{
    Dev_Plextor412::traceSetConfig(point, in);
    if (point == 1)
        DriveTrace("Dev_Plextor8220 :: SetConfig cnf.speed: %d\n", in.speedCode);
    else if (point == 4)
        DriveTrace("Dev_Plextor8220 :: SetConfig m_Speed: %d\n", m_Speed);
}

bool Dev_Plextor8220::canErase() { return true; }
bool Dev_Plextor8220::canEraseQuick() { return false; }
bool Dev_Plextor8220::eraseDisc() { return blankPolled(0, true); }
bool Dev_Plextor8220::eraseQuick() { return blankPolled(6, false); }
