// The writer capabilities of the sequential DVD tables: the drive's write feature for the
// disc type, then the "Caps_*" properties of the media object over the defaults.
#include "driver/DvdRecordingOps.h"

#include <cstring>

#include "orbx/IProperties.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcSpeeds.h"
#include "device/SpeedFactor.h"
#include "orbx/WriterCaps.h"

namespace {

constexpr int kDvdMinusWriteFeature = 0x2F, kDvdPlusRFeature = 0x2B, kDvdPlusRDlFeature = 0x3B,
              kDvdPlusRwFeature = 0x2A;
constexpr int kDvdMinusRDlLayerJumpProfile = 0x16;
constexpr int kFeatureReplyBytes = 16;  // header, descriptor header and its first four bytes

bool property(MediaObject* object, const char* name, float* value)
{
    return object && object->properties && object->properties->GetFloatA(name, value);
}

// A flag property that is present sets its fields; a missing one leaves them.
template <typename... Fields>
void flag(MediaObject* object, const char* name, Fields&... fields)
{
    float value = 0;
    if (property(object, name, &value))
        ((fields = value != 0), ...);
}

// Byte 4 of the feature's descriptor; false when the drive does not report the feature.
bool featureByte4(DriverContext* context, int code, std::uint8_t* out)
{
    // The descriptor starts behind the 8-byte header, so its byte 4 is reply[12]. out is written
    // only on success; callers start their byte at 0 so that a missing feature reads as all bits
    // clear.
    std::uint8_t* reply = nullptr;
    if (!context || !MMCGetFeature(context, code, &reply, kFeatureReplyBytes))
        return false;
    *out = reply[12];
    FreeReply(reply);
    return true;
}

// queryFlags is the caller's request inside the answer record. maxSpeed reads it after the
// clearing, so a plain memset would keep the drive from being asked for its speed.
void clearKeepingQuery(WriterCaps* caps)
{
    const std::uint32_t queryFlags = caps->queryFlags;
    std::memset(caps, 0, sizeof *caps);
    caps->queryFlags = queryFlags;
}

// "Caps_WriteMaxSpeed" (or the key given) as the integer and the floating-point setting with
// their rows; true when the property is present.
bool maxSpeedSetting(MediaObject* object, WriterCaps* caps, const char* key = "Caps_WriteMaxSpeed")
{
    float value = 0;
    const bool present = property(object, key, &value);
    // A property of 2.4 gives 2 here and 2.4 below, each with its own row. A missing property
    // stores 0 like a present 0 does; only the returned flag tells them apart.
    caps->maxSpeedSetting = present ? static_cast<std::int32_t>(value) : 0;
    caps->maxSpeedSettingF = present ? value : 0.0;
    caps->speedSteps = orbx::FindStandardSpeedRow(caps->maxSpeedSetting);
    caps->settingSpeedSteps = orbx::FindStandardSpeedRowF(caps->maxSpeedSettingF);
    return present;
}

// Needs maxSpeedSetting to have run, since it copies that integer. The setting wins over the
// drive: with a setting of 8 the drive is not asked even if bit 0 of queryFlags is set. Without a
// setting and without that bit the speed is 0. object must not be null.
void maxSpeed(MediaObject* object, WriterCaps* caps, bool useSetting, DiscTypeIndex target)
{
    if (useSetting)
        caps->maxSpeed = caps->maxSpeedSetting;
    else if (caps->queryFlags & 1)
        caps->maxSpeed = GetMaxSpeedFactor(object->context, target);
    else
        caps->maxSpeed = 0;
    caps->maxSpeedSteps = orbx::FindStandardSpeedRowF(caps->maxSpeed);
}

// object must not be null here; 0 stands for a table that has no such query.
std::uint32_t maxTransferLength(MediaObject* object)
{
    return object->table && object->table->queryMaxTransferLength ? object->table->queryMaxTransferLength(object) : 0;
}

// Works in layers: clear the record, take the feature bits, set the defaults, then let the
// properties override. A null object leaves a cleared record with only queryFlags kept.
bool dvdMinusCaps(MediaObject* object, WriterCaps* caps, bool dualLayer)
{
    if (!caps)
        return true;
    clearKeepingQuery(caps);
    if (!object)
        return true;
    DriverContext* context = object->context;
    std::uint8_t features = 0;
    // On a single-layer disc the mere presence of the feature means writing; its bits decide only
    // burn-proof and simulation.
    if (featureByte4(context, kDvdMinusWriteFeature, &features)) {
        caps->write = 1;
        caps->burnProof = (features & 0x40) != 0;
        caps->simulate = (features & 0x04) != 0;
    }
    // Dual layer needs more than the feature: a byte of 0x44 has none of the bits in 0x38, so only
    // the layer-jump profile can still allow writing, while 0x4C has bit 0x08 and is enough.
    if (dualLayer)
        caps->write = (caps->write && (features & 0x38) != 0) ||
                      (context && MMCHasProfile(context, kDvdMinusRDlLayerJumpProfile));
    flag(object, "Caps_Write", caps->write);
    maxSpeedSetting(object, caps);
    maxSpeed(object, caps, caps->maxSpeedSetting != 0, kDvdMinusR);
    flag(object, "Caps_WriteBurnProof", caps->burnProof);
    caps->dao = 1;
    caps->tao = caps->taoMs = dualLayer ? 0 : 1;
    // The general key sets both fields and the next one corrects taoMs alone. With Caps_WriteTAO 1
    // and Caps_WriteTAOMS 0 the result is tao 1, taoMs 0; in the other order taoMs would end as 1.
    flag(object, "Caps_WriteTAO", caps->tao, caps->taoMs);
    flag(object, "Caps_WriteTAOMS", caps->taoMs);
    flag(object, "Caps_WriteDAO", caps->dao, caps->daoMs);
    flag(object, "Caps_WriteSAO", caps->sao);
    flag(object, "Caps_WriteREALSAO", caps->realSao);
    flag(object, "Caps_Simulate", caps->simulate);
    // Simulation at once follows the general flag, so this copy stands after Caps_Simulate and
    // before Caps_SimulateDAO, which may still change it.
    caps->simulateDao = caps->simulate;
    flag(object, "Caps_WriteDAOMS", caps->daoMs);
    flag(object, "Caps_SimulateDAO", caps->simulateDao);
    caps->maxTransferLength = maxTransferLength(object);
    return true;
}

// A DVD-RW in restricted overwrite: written where feature 2Fh allows DVD-RW, never track at
// once or in a following session of a disc-at-once write unless a property says so.
bool dvdMinusRwRoCaps(MediaObject* object, WriterCaps* caps)
{
    if (!caps)
        return true;
    clearKeepingQuery(caps);
    if (!object)
        return true;
    std::uint8_t features = 0;
    if (featureByte4(object->context, kDvdMinusWriteFeature, &features)) {
        // Unlike for DVD-R, the feature's presence is not enough: 0x44 leaves write at 0, 0x46
        // sets it.
        caps->write = (features & 0x02) != 0;
        caps->burnProof = (features & 0x40) != 0;
        caps->simulate = (features & 0x04) != 0;
    }
    flag(object, "Caps_Write", caps->write);
    maxSpeedSetting(object, caps, "Caps_WriteMaxSpeedKBS");
    maxSpeed(object, caps, caps->maxSpeedSetting != 0, kDvdMinusRw);
    flag(object, "Caps_WriteBurnProof", caps->burnProof);
    caps->dao = caps->quickErase = caps->randomWritable = 1;
    flag(object, "Caps_QuickErase", caps->quickErase);
    flag(object, "Caps_WriteTAO", caps->tao, caps->taoMs);
    flag(object, "Caps_WriteTAOMS", caps->taoMs);
    // Sets dao alone. No property read here touches daoMs or simulateDao, so both keep the 0 from
    // the clearing.
    flag(object, "Caps_WriteDAO", caps->dao);
    flag(object, "Caps_WriteSAO", caps->sao);
    flag(object, "Caps_WriteREALSAO", caps->realSao);
    flag(object, "Caps_Simulate", caps->simulate);
    caps->maxTransferLength = maxTransferLength(object);
    return true;
}

} // namespace

bool GetWriterCapsDvdMinusRwRo(MediaObject* object, WriterCaps* caps) { return dvdMinusRwRoCaps(object, caps); }

bool GetWriterCapsDvdMinusR(MediaObject* object, WriterCaps* caps) { return dvdMinusCaps(object, caps, false); }

bool GetWriterCapsDvdMinusRDl(MediaObject* object, WriterCaps* caps) { return dvdMinusCaps(object, caps, true); }

bool GetDvdPlusWriterCaps(MediaObject* object, WriterCaps* caps, bool dualLayer)
{
    if (!caps)
        return true;
    clearKeepingQuery(caps);
    if (!object)
        return true;
    std::uint8_t features = 0;
    // The feature must be reported and its bit 0 set; a drive that lists the feature with the bit
    // clear is not a writer unless Caps_Write says so.
    caps->write = featureByte4(object->context, dualLayer ? kDvdPlusRDlFeature : kDvdPlusRFeature, &features) &&
                  (features & 0x01) != 0;
    flag(object, "Caps_Write", caps->write);
    // Presence decides here, not the value: a Caps_WriteMaxSpeed of 0 gives a maximum of 0 without
    // asking the drive, where the other disc types treat 0 as no setting.
    const bool setting = maxSpeedSetting(object, caps);
    maxSpeed(object, caps, setting, kDvdPlusR);
    caps->burnProof = 1;
    flag(object, "Caps_WriteBurnProof", caps->burnProof);
    // Everything starts allowed and the properties below take away. No key is read for sao,
    // realSao or randomWritable, so these stay 1, while simulate stays 0.
    caps->dao = caps->sao = caps->realSao = caps->tao = caps->taoMs = caps->daoMs = caps->randomWritable = 1;
    flag(object, "Caps_WriteTAO", caps->tao, caps->taoMs);
    flag(object, "Caps_WriteTAOMS", caps->taoMs);
    flag(object, "Caps_WriteDAO", caps->dao, caps->daoMs);
    flag(object, "Caps_WriteDAOMS", caps->daoMs);
    flag(object, "Caps_SimulateDAO", caps->simulateDao);
    // Without the property the size keeps the 0 from the clearing.
    float layer0 = 0;
    if (property(object, "Caps_ReadCompatibilityLayer0Size", &layer0))
        caps->readCompatibilityLayer0Size = static_cast<std::uint8_t>(layer0);
    caps->maxTransferLength = maxTransferLength(object);
    return true;
}

bool GetWriterCapsDvdPlusR(MediaObject* object, WriterCaps* caps) { return GetDvdPlusWriterCaps(object, caps, false); }

bool GetWriterCapsDvdPlusRDl(MediaObject* object, WriterCaps* caps) { return GetDvdPlusWriterCaps(object, caps, true); }

bool GetWriterCapsDvdPlusRw(MediaObject* object, WriterCaps* caps)
{
    if (!caps)
        return true;
    clearKeepingQuery(caps);
    if (!object)
        return true;
    std::uint8_t features = 0;
    caps->write = featureByte4(object->context, kDvdPlusRwFeature, &features) && (features & 0x01) != 0;
    flag(object, "Caps_Write", caps->write);
    maxSpeedSetting(object, caps);
    // A setting of 0, missing or present, leaves the choice to the drive if the caller asked for
    // its speed.
    maxSpeed(object, caps, caps->maxSpeedSetting != 0, kDvdPlusRw);
    // No default is set before this, unlike for DVD+R, so burn-proof stays 0 unless the property
    // turns it on.
    flag(object, "Caps_WriteBurnProof", caps->burnProof);
    // A DVD+RW is written at random once formatted: one pass over the disc, and its erase is
    // a format.
    caps->dao = caps->quickErase = caps->randomWritable = 1;
    flag(object, "Caps_QuickErase", caps->quickErase);
    // tao and taoMs are still 0 from the clearing, so track-at-once exists only where a property
    // grants it.
    flag(object, "Caps_WriteTAO", caps->tao, caps->taoMs);
    flag(object, "Caps_WriteTAOMS", caps->taoMs);
    flag(object, "Caps_WriteDAO", caps->dao);
    flag(object, "Caps_WriteSAO", caps->sao);
    flag(object, "Caps_WriteREALSAO", caps->realSao);
    flag(object, "Caps_Simulate", caps->simulate);
    caps->maxTransferLength = maxTransferLength(object);
    return true;
}
