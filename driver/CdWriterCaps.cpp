#include "driver/CdWriterCaps.h"

#include <cstring>

#include "orbx/IProperties.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "device/SpeedFactor.h"
#include "driver/ReadMediaOps.h"
#include "orbx/WriterCaps.h"
#include "drives/ScsiDevice.h"

namespace {

constexpr int kCdMasteringFeature = 0x2E;

// A capability override of the drive database; false when the media object has none.
bool property(MediaObject* object, const char* name, float* value)
{
    orbx::IProperties* p = object ? object->properties : nullptr;
    return p && p->GetFloatA(name, value);
}

// Sets the flag from the property when the property is there.
void takeFlag(MediaObject* object, const char* name, std::uint8_t& field)
{
    float value = 0;
    if (property(object, name, &value))
        field = value != 0;
}

} // namespace

bool GetWriterCapsCD(MediaObject* object, WriterCaps* caps)
{
    if (!caps)
        return false;
    DriverContext* context = object ? object->context : nullptr;
    ScsiDevice* recorder = context ? context->recorder : nullptr;
    const std::uint32_t queryFlags = caps->queryFlags;
    std::memset(caps, 0, sizeof *caps);
    caps->queryFlags = queryFlags;
    caps->write = caps->tao = caps->taoMs = 1;
    takeFlag(object, "Caps_Write", caps->write);

    float maxSpeed = 0;
    if (property(object, "Caps_WriteMaxSpeed", &maxSpeed)) {
        caps->maxSpeedSetting = static_cast<std::int32_t>(maxSpeed);
        caps->maxSpeed = maxSpeed;
        caps->maxSpeedSettingF = maxSpeed;
    } else {
        caps->maxSpeedSetting =
            NormalizeSpeedFactor(recorder ? static_cast<std::int32_t>(recorder->getDefaultSpeed()) : 1);
        if (queryFlags & 1)
            caps->maxSpeed = GetMaxSpeedFactor(context, kCdR);
        caps->maxSpeedSettingF = caps->maxSpeedSetting;
    }
    caps->speedSteps = orbx::FindStandardSpeedRow(caps->maxSpeedSetting);
    caps->settingSpeedSteps = orbx::FindStandardSpeedRowF(caps->maxSpeedSettingF);
    caps->maxSpeedSteps = orbx::FindStandardSpeedRowF(caps->maxSpeed);

    float value = 0;
    if (property(object, "Caps_WriteBurnProof", &value)) {
        caps->burnProof = value != 0;
    } else {
        // MMC-6 7.8: BUF, buffer-underrun-free recording, byte 4 bit 7 of page 0x2A.
        std::uint8_t* page = nullptr;
        if (GetCachedCapabilitiesPage(context, &page)) {
            caps->burnProof = (page[4] & 0x80) != 0;
            FreeReply(page);
        }
    }

    caps->simulate = caps->simulateDao = caps->quickErase = 1;
    takeFlag(object, "Caps_Simulate", caps->simulate);

    const std::uint32_t modes = GetSupportedWriteModes(context);
    // MMC-6 5.3.13 CD Mastering: byte 4 of the descriptor, byte 12 of the reply.
    std::uint8_t* feature = nullptr;
    if (MMCGetFeature(context, kCdMasteringFeature, &feature, 16)) {
        const std::uint8_t f = feature[12];
        caps->daoRaw = (f & 0x08) != 0;
        caps->daoSubChannel = (f & 0x01) != 0;
        caps->sao = caps->dao = (f & 0x20) != 0;
        caps->daoRawMs = caps->realSao = (f & 0x10) != 0 || (modes & mode_page::kRawBlockType3) != 0;
        FreeReply(feature);
    }

    // Without a database word the drive class decides disc-at-once, whatever the feature says.
    if (property(object, "Caps_WriteDAO", &value))
        caps->dao = value != 0;
    else
        caps->dao = caps->sao = recorder && recorder->supportsDao();

    if (property(object, "Caps_WriteTAO", &value))
        caps->tao = caps->taoMs = value != 0;
    takeFlag(object, "Caps_WriteTAOMS", caps->taoMs);
    takeFlag(object, "Caps_WriteDAOSubChannel", caps->daoSubChannel);
    takeFlag(object, "Caps_WriteSAO", caps->sao);
    takeFlag(object, "Caps_WriteREALSAO", caps->realSao);
    takeFlag(object, "Caps_WriteDAORAW", caps->daoRaw);
    takeFlag(object, "Caps_WriteDAORAWMS", caps->daoRawMs);

    if (caps->realSao)
        caps->simulateRealSao = 1;
    takeFlag(object, "Caps_SimulateREALSAO", caps->simulateRealSao);
    if (caps->sao)
        caps->daoMs = 1;
    takeFlag(object, "Caps_WriteDAOMS", caps->daoMs);
    takeFlag(object, "Caps_SimulateDAO", caps->simulateDao);

    caps->maxTransferLength = QueryMaxTransferLength(object);
    return true;
}

bool GetWriterCapsCDQuickErase(MediaObject* object, WriterCaps* caps)
{
    if (!GetWriterCapsCD(object, caps))
        return false;
    caps->tao = caps->taoMs = 0;
    caps->quickErase = 1;
    takeFlag(object, "Caps_QuickErase", caps->quickErase);
    return true;
}
