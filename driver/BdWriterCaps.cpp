#include "driver/BdWriterCaps.h"

#include <cstring>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "device/MmcConfiguration.h"
#include "device/MmcSpeeds.h"
#include "device/SpeedFactor.h"
#include "driver/ReadMediaOps.h"
#include "orbx/WriterCaps.h"

namespace {

constexpr int kBdRProfile = 0x41, kBdReProfile = 0x43;

bool floatProperty(MediaObject* object, const char* name, float* value)
{
    orbx::IProperties* p = object ? object->properties : nullptr;
    return p && p->GetFloatA(name, value);
}

// A flag property that is present sets the flag (value != 0); an absent one leaves it.
void flag(MediaObject* object, const char* name, std::uint8_t* field)
{
    float value = 0;
    if (floatProperty(object, name, &value))
        *field = value != 0;
}

} // namespace

bool GetBdWriterCaps(MediaObject* object, int profile, WriterCaps* caps)
{
    if (!caps)
        return false;
    DriverContext* context = object ? object->context : nullptr;
    const std::int32_t discType = GetMediaDiscTypeIndex(object);
    const std::uint32_t queryFlags = caps->queryFlags;
    std::memset(caps, 0, sizeof *caps);
    caps->queryFlags = queryFlags;

    caps->write = context && MMCHasProfile(context, profile);
    flag(object, "Caps_Write", &caps->write);

    float value = 0;
    const bool maxSpeedGiven = floatProperty(object, "Caps_WriteMaxSpeed", &value);
    if (maxSpeedGiven) {
        caps->maxSpeedSetting = static_cast<std::int32_t>(value);
        caps->maxSpeedSettingF = value;
    }
    caps->speedSteps = orbx::FindStandardSpeedRow(caps->maxSpeedSetting);
    caps->settingSpeedSteps = orbx::FindStandardSpeedRowF(caps->maxSpeedSettingF);
    if (maxSpeedGiven)
        caps->maxSpeed = caps->maxSpeedSetting;
    else if (queryFlags & 1)
        caps->maxSpeed = GetMaxSpeedFactor(context, discType);
    caps->maxSpeedSteps = orbx::FindStandardSpeedRowF(caps->maxSpeed);

    caps->burnProof = 1;
    flag(object, "Caps_WriteBurnProof", &caps->burnProof);

    // A write-once disc is written in sessions and tracks; a rewritable one only as a whole.
    const std::uint8_t sequential = !ORBX_IsDiscTypeEraseable(discType);
    caps->dao = 1;
    caps->randomWritable = 1;
    caps->sao = caps->realSao = caps->tao = caps->taoMs = caps->daoMs = sequential;

    flag(object, "Caps_WriteTAO", &caps->tao);
    flag(object, "Caps_WriteTAO", &caps->taoMs);
    flag(object, "Caps_WriteTAOMS", &caps->taoMs);
    flag(object, "Caps_WriteDAO", &caps->dao);
    flag(object, "Caps_WriteDAO", &caps->daoMs);
    flag(object, "Caps_WriteDAOMS", &caps->daoMs);
    flag(object, "Caps_SimulateDAO", &caps->simulateDao);
    flag(object, "Caps_ReadCompatibilityLayer0Size", &caps->readCompatibilityLayer0Size);

    caps->maxTransferLength = object && object->table && object->table->queryMaxTransferLength
                                  ? object->table->queryMaxTransferLength(object)
                                  : 0;
    return true;
}

bool GetWriterCapsBdR(MediaObject* object, WriterCaps* caps) { return GetBdWriterCaps(object, kBdRProfile, caps); }

bool GetWriterCapsBdRe(MediaObject* object, WriterCaps* caps)
{
    GetBdWriterCaps(object, kBdReProfile, caps);
    if (caps)
        caps->quickErase = 1;
    return caps != nullptr;
}
