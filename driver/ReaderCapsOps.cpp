// The transfer limit, the reader capabilities and the read speed of the media tables.
#include "driver/ReadMediaOps.h"

#include <algorithm>
#include <cstring>

#include "core/IProperties.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "device/ScsiBaseDevice.h"
#include "device/SpeedFactor.h"
#include "driver/BusScan.h"
#include "driver/ReaderCaps.h"
#include "driver/WriterCaps.h"
#include "drives/ScsiCDRom.h"

namespace {

constexpr std::int32_t kCdReadFeature = 0x1E;
constexpr std::int32_t kMaxCdReadFactor = 52;
constexpr const char kMaxTransferLengthProperty[] = "MaxTransferLength";

// The read-speed lists, searched by FindNearestSpeedList: the CD lists, each one longer by the
// next standard factor, then an empty list, the DVD lists, and a second empty list.
constexpr std::int32_t kCdSteps[] = {1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 52};
constexpr std::int32_t kDvdSteps[] = {1, 2, 4, 6, 8, 10, 12, 16};
constexpr int kCdLists = 14, kDvdLists = 8;

struct SpeedTable {
    std::int32_t cd[kCdLists][kCdLists + 1] = {};
    std::int32_t dvd[kDvdLists][kDvdLists + 1] = {};
    std::int32_t empty[1] = {0};
    const std::int32_t* lists[kCdLists + 1 + kDvdLists + 2] = {};

    SpeedTable()
    {
        int at = 0;
        for (int i = 0; i < kCdLists; ++i) {
            std::copy(kCdSteps, kCdSteps + i + 1, cd[i]);
            lists[at++] = cd[i];
        }
        lists[at++] = empty;
        for (int i = 0; i < kDvdLists; ++i) {
            std::copy(kDvdSteps, kDvdSteps + i + 1, dvd[i]);
            lists[at++] = dvd[i];
        }
        lists[at++] = empty;
        lists[at] = nullptr;
    }
};
const SpeedTable kReadSpeeds;

orbx::IProperties* propertiesOf(MediaObject* object) { return object ? object->properties : nullptr; }

bool floatProperty(MediaObject* object, const char* name, float* value)
{
    orbx::IProperties* p = propertiesOf(object);
    return p && p->GetFloatA(name, value);
}

bool intProperty(MediaObject* object, const char* name, std::int32_t* value)
{
    orbx::IProperties* p = propertiesOf(object);
    return p && p->GetIntA(name, value);
}

// The flag from the property when it exists, else the drive's own answer.
std::uint8_t flagOf(MediaObject* object, const char* name, bool driveValue)
{
    float value = 0;
    if (floatProperty(object, name, &value))
        return value != 0;
    return driveValue;
}

std::uint32_t be16(const std::uint8_t* at) { return std::uint32_t(at[0]) << 8 | at[1]; }

void reportError(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

} // namespace

std::uint32_t QueryMaxTransferLength(MediaObject* object)
{
    DriverContext* context = object ? object->context : nullptr;
    orbx::IProperties* p = propertiesOf(object);
    std::int32_t stored = 0;
    if (p && p->GetIntA(kMaxTransferLengthProperty, &stored) && stored > 0)
        return std::min<std::uint32_t>(static_cast<std::uint32_t>(stored), ScsiBaseDevice::kTransferBufferBytes);
    std::uint32_t caps = 0xFFFFFFFFu;
    float configured = 0;
    if (floatProperty(object, "Caps_MaxTransferLength", &configured))
        caps = configured <= 0 ? 0 : static_cast<std::uint32_t>(configured);
    const std::int32_t adapter = context && context->recorder ? context->recorder->getHostAdapter() : 0;
    const std::uint32_t drive = GetMaxTransferLength(adapter, GetMediaDiscTypeIndex(object));
    // Every transfer passes through the drive's transfer buffer, whatever a database says.
    std::uint32_t result = std::min({caps, drive, ScsiBaseDevice::kTransferBufferBytes});
    if (result == 0)
        result = drive;
    if (p)
        p->SetProperty(kMaxTransferLengthProperty, result, static_cast<std::int32_t>(orbx::PropertyType::Int));
    return result;
}

bool GetReaderCapsCD(MediaObject* object, ReaderCaps* caps)
{
    if (!caps)
        return false;
    DriverContext* context = object ? object->context : nullptr;
    const std::uint32_t queryFlags = caps->queryFlags;
    std::memset(caps, 0, sizeof *caps);
    caps->queryFlags = queryFlags;
    caps->baseRate = orbx::KBpsPerSpeedFactor(kCdRom);
    caps->read = flagOf(object, "Caps_Read", true);

    std::uint8_t* feature = nullptr;
    if (MMCGetFeature(context, kCdReadFeature, &feature, 16)) {
        caps->readCDText = flagOf(object, "Caps_ReadCDText", (feature[12] & 0x01) != 0);
        FreeReply(feature);
    }

    float value = 0;
    if (floatProperty(object, "Caps_ReadAudio", &value))
        caps->readAudio = value != 0;
    if (floatProperty(object, "Caps_ReadAudioCorrect", &value))
        caps->readAudioAccurate = value != 0;
    const bool maxSpeedGiven = floatProperty(object, "Caps_ReadMaxSpeed", &value);
    if (maxSpeedGiven) {
        caps->maxSpeedSetting = static_cast<std::int32_t>(value);
        caps->maxSpeedSettingF = value;
    }
    if (floatProperty(object, "Caps_ReadSubChannel", &value))
        caps->readSubChannel = value != 0;

    // MMC-6 7.8 CD/DVD Capabilities and Mechanical Status page (the copy has at least 33 bytes).
    std::uint8_t* page = nullptr;
    if (GetCachedCapabilitiesPage(context, &page)) {
        caps->readAudio = flagOf(object, "Caps_ReadAudio", (page[5] & 0x01) != 0);
        caps->readAudioAccurate = flagOf(object, "Caps_ReadAudioCorrect", (page[5] & 0x02) != 0);
        if (!maxSpeedGiven)
            caps->maxSpeedSetting = std::min<std::int32_t>(static_cast<std::int32_t>(be16(page + 8) / 176),
                                                           kMaxCdReadFactor);
        caps->readSubChannel = flagOf(object, "Caps_ReadSubChannel", (page[5] & 0x08) != 0);
        FreeReply(page);
    }

    caps->canCloseTray = CanCloseTray(object);
    if (caps->maxSpeedSetting != 0)
        caps->maxSpeed = caps->maxSpeedSetting;
    else if (queryFlags & 1)
        caps->maxSpeed = GetMaxSpeedFactor(context, kCdRom);
    caps->speedSteps = orbx::FindNearestSpeedList(kReadSpeeds.lists, caps->maxSpeedSetting);
    if (floatProperty(object, "Caps_JitterCorrectionOverlap", &value))
        caps->jitterOverlap = static_cast<std::int32_t>(value);
    else
        caps->jitterOverlap = caps->readAudioAccurate ? 0 : 4;
    caps->maxTransferLength = QueryMaxTransferLength(object);
    return true;
}

bool GetReaderCapsScsi(MediaObject* object, ReaderCaps* caps)
{
    if (!caps)
        return false;
    std::memset(caps, 0, sizeof *caps);
    caps->read = 1;
    caps->readAudio = 1;
    caps->readAudioAccurate = 1;
    caps->speedSteps = kReadSpeeds.empty;
    std::int32_t value = 0;
    if (intProperty(object, "Caps_ReadAudio", &value))
        caps->readAudio = value != 0;
    if (intProperty(object, "Caps_ReadAudioCorrect", &value))
        caps->readAudioAccurate = value != 0;
    if (intProperty(object, "Caps_ReadMaxSpeed", &value))
        caps->maxSpeedSetting = value;
    if (intProperty(object, "Caps_TrayOperations", &value))
        caps->canCloseTray = value != 0;
    if (intProperty(object, "Caps_ReadSubChannel", &value))
        caps->readSubChannel = value != 0;
    if (intProperty(object, "Caps_JitterCorrectionOverlap", &value))
        caps->jitterOverlap = value;
    else
        caps->jitterOverlap = caps->readAudioAccurate ? 0 : 4;
    caps->maxTransferLength = QueryMaxTransferLength(object);
    return true;
}

bool EmptyReaderCaps(MediaObject*, ReaderCaps* caps)
{
    if (caps)
        std::memset(caps, 0, sizeof *caps);
    return true;
}

bool EmptyWriterCaps(MediaObject*, WriterCaps* caps)
{
    if (caps)
        std::memset(caps, 0, sizeof *caps);
    return true;
}

bool SetReadOptionsCD(MediaObject* object, const ReadOptions* options)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !options)
        return false;
    const std::uint32_t speed =
        options->speedFactor == 0
            ? 0xFFFFu
            : static_cast<std::uint32_t>(orbx::SpeedFactorToKBps(options->speedFactor, GetMediaDiscTypeIndex(object)));
    // MMC-6 6.37 SET CD SPEED: read speed in bytes 2-3, the write speed left at its maximum.
    const std::uint8_t cdb[12] = {0xBB, 0, static_cast<std::uint8_t>(speed >> 8), static_cast<std::uint8_t>(speed),
                                  0xFF, 0xFF};
    if (!ExecuteDriverCommand(context, 12, cdb, 0, 2, 0, true)) {
        reportError(context);
        return false;
    }
    return true;
}

bool SetReadOptionsScsi(MediaObject* object, const ReadOptions* options)
{
    DriverContext* context = object ? object->context : nullptr;
    ScsiCDRom* reader = context ? context->reader : nullptr;
    if (!reader || !options)
        return false;
    return reader->setSpeed(options->speedFactor == 0 ? 99u : static_cast<std::uint32_t>(options->speedFactor));
}
