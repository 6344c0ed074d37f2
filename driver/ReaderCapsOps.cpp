// The transfer limit, the reader capabilities and the read speed of the media tables.
#include "driver/ReadMediaOps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "orbx/IProperties.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "device/ScsiBaseDevice.h"
#include "device/SpeedFactor.h"
#include "driver/BusScan.h"
#include "driver/RACaps.h"
#include "orbx/ReaderCaps.h"
#include "orbx/WriterCaps.h"
#include "drives/ScsiCDRom.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::int32_t kCdReadFeature = 0x1E;
// Ceilings for the factor computed from the capabilities page; a speed given by the
// Caps_ReadMaxSpeed property is not held to them.
constexpr std::int32_t kMaxCdReadFactor = 52;
constexpr std::int32_t kMaxDvdReadFactor = 16;
constexpr int kBdRomProfile = 0x40, kHdDvdRomProfile = 0x50;
constexpr const char kMaxTransferLengthProperty[] = "MaxTransferLength";

// The read-speed lists, searched by FindNearestSpeedList: the CD lists, each one longer by the
// next standard factor, then an empty list, the DVD lists, and a second empty list.
constexpr std::int32_t kCdSteps[] = {1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 52};
constexpr std::int32_t kDvdSteps[] = {1, 2, 4, 6, 8, 10, 12, 16};
// These have to match the lengths of the two step lists, because the arrays and the copy loops
// below are sized by them.
constexpr int kCdLists = 14, kDvdLists = 8;

// Row i holds the first i + 1 factors and ends in zeros, so cd[2] reads 1, 2, 4, 0. The pointers
// in lists lead into the same object: places 0 to 13 are the CD rows, 14 is empty, 15 to 22 are
// the DVD rows, 23 is empty and 24 is the closing null. A copy would still point at the original's
// rows.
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

// False without an object, a property set or the property itself, so callers can treat the three
// alike and keep their default.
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

void putBE32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// The record cleared but for the caller's own queryFlags.
void clearKeepingQueryFlags(ReaderCaps* caps)
{
    // This field is input: its bit 0 asks for a measured maximum speed later, so it has to survive
    // the clearing.
    const std::uint32_t queryFlags = caps->queryFlags;
    std::memset(caps, 0, sizeof *caps);
    caps->queryFlags = queryFlags;
}

// "Caps_ReadMaxSpeed" into both maximum-speed settings; whether it was there.
bool readMaxSpeedProperty(MediaObject* object, ReaderCaps* caps)
{
    float value = 0;
    if (!floatProperty(object, "Caps_ReadMaxSpeed", &value))
        return false;
    // The integer setting drops the fraction: 2.4 gives 2 here and stays 2.4 in the float setting.
    caps->maxSpeedSetting = static_cast<std::int32_t>(value);
    caps->maxSpeedSettingF = value;
    return true;
}

// The read speed of a factor in kB/s of the object's disc type; 0 for the drive's maximum.
std::uint32_t readSpeedOf(MediaObject* object, const ReadOptions* options)
{
    if (options->speedFactor == 0)
        return 0;
    const std::int32_t kbps = orbx::SpeedFactorToKBps(options->speedFactor, GetMediaDiscTypeIndex(object));
    return kbps > 0 ? static_cast<std::uint32_t>(kbps) : 0;
}

// SET CD SPEED carries 16-bit speeds, 0xFFFF meaning as fast as the drive can.
int cdSpeedField(std::uint32_t kbps) { return kbps == 0 || kbps > 0xFFFF ? 0xFFFF : static_cast<int>(kbps); }

void reportError(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

} // namespace

// A positive stored answer returns at once, held to the transfer buffer. Otherwise the smallest of
// the three limits wins, so 65536 from the property against 131072 for the adapter gives 65536,
// provided the buffer is that large.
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
    // Once stored, this value answers the later calls, and a change to Caps_MaxTransferLength has
    // no effect while it stands.
    if (p)
        p->SetProperty(kMaxTransferLengthProperty, result, static_cast<std::int32_t>(orbx::PropertyType::Int));
    return result;
}

// Fills the record in layers: defaults, then properties, then the drive's page wherever no
// property decides. A query that fails leaves its fields as they were, so the result is false only
// for a null record.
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
    // Byte 12 is the first data byte of the feature: 8 bytes of reply header and 4 of descriptor
    // header come before it. Its bit 0 tells whether the drive reads CD-Text.
    if (MMCGetFeature(context, kCdReadFeature, &feature, 16)) {
        caps->readCDText = flagOf(object, "Caps_ReadCDText", (feature[12] & 0x01) != 0);
        FreeReply(feature);
    }

    float value = 0;
    // Asked here as well as below, because a drive without the capabilities page would otherwise
    // lose its property settings.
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
        // Bytes 8 and 9 give the maximum in kB/s, and 176 stands for one CD speed: 7056 gives 40,
        // and a result above 52 is held at 52.
        if (!maxSpeedGiven)
            caps->maxSpeedSetting = std::min<std::int32_t>(static_cast<std::int32_t>(be16(page + 8) / 176),
                                                           kMaxCdReadFactor);
        caps->readSubChannel = flagOf(object, "Caps_ReadSubChannel", (page[5] & 0x08) != 0);
        FreeReply(page);
    }

    caps->canCloseTray = CanCloseTray(object);
    // A known setting saves the measurement, which is made only without one and when the caller
    // set bit 0. The list below follows the setting, not this value.
    if (caps->maxSpeedSetting != 0)
        caps->maxSpeed = caps->maxSpeedSetting;
    else if (queryFlags & 1)
        caps->maxSpeed = GetMaxSpeedFactor(context, kCdRom);
    caps->speedSteps = orbx::FindNearestSpeedList(kReadSpeeds.lists, caps->maxSpeedSetting);
    // Without the property, a drive that reads audio accurately gets no overlap and the others get
    // 4.
    if (floatProperty(object, "Caps_JitterCorrectionOverlap", &value))
        caps->jitterOverlap = static_cast<std::int32_t>(value);
    else
        caps->jitterOverlap = caps->readAudioAccurate ? 0 : 4;
    caps->maxTransferLength = QueryMaxTransferLength(object);
    return true;
}

// Assumes that audio can be read accurately until an integer property says otherwise. The whole
// record is cleared, queryFlags included, and maxSpeed stays 0: a configured speed goes to the
// setting alone.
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
    // The speed is sent high byte first: 1764 kB/s is 0x06E4 and fills bytes 2 and 3 with 06 E4.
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

bool GetReaderCapsDVD(MediaObject* object, ReaderCaps* caps)
{
    if (!caps)
        return false;
    DriverContext* context = object ? object->context : nullptr;
    clearKeepingQueryFlags(caps);
    caps->read = 1;
    caps->baseRate = orbx::KBpsPerSpeedFactor(kDvdRom);
    const bool maxSpeedGiven = readMaxSpeedProperty(object, caps);

    std::uint8_t* page = nullptr;
    // The page's speed divided by the 1x rate gives the setting: with a rate of 1385, 11080 gives
    // 8, and 16 is the ceiling. Without the page the setting stays 0 unless the property gave one.
    if (GetCachedCapabilitiesPage(context, &page)) {
        // The page's maximum read speed (bytes 8-9) only names a setting; it is no measurement.
        if (!maxSpeedGiven)
            caps->maxSpeedSetting = std::min<std::int32_t>(
                static_cast<std::int32_t>(be16(page + 8) / static_cast<std::uint32_t>(caps->baseRate)),
                kMaxDvdReadFactor);
        FreeReply(page);
    }

    caps->canCloseTray = CanCloseTray(object);
    // The float setting is tested because only the property fills it; a speed from the page leaves
    // it at 0, so bit 0 of queryFlags still leads to a measurement.
    if (caps->maxSpeedSettingF != 0)
        caps->maxSpeed = caps->maxSpeedSettingF;
    else if (caps->queryFlags & 1)
        caps->maxSpeed = GetMaxSpeedFactor(context, kDvdRom);
    // Skips the 14 CD rows and the empty list after them, so the search starts at the first DVD
    // row, place 15. A null result is replaced by the empty list, so speedSteps is set in either
    // case.
    const std::int32_t* steps = orbx::FindNearestSpeedList(kReadSpeeds.lists + kCdLists + 1, caps->maxSpeedSetting);
    caps->speedSteps = steps ? steps : kReadSpeeds.empty;
    caps->maxTransferLength = QueryMaxTransferLength(object);
    return true;
}

// The clearing leaves speedSteps null, so whoever reads this record has to test it before walking
// the list.
bool GetBdHdReaderCaps(MediaObject* object, int profile, ReaderCaps* caps)
{
    if (!caps)
        return false;
    DriverContext* context = object ? object->context : nullptr;
    const std::int32_t discType = GetMediaDiscTypeIndex(object);
    clearKeepingQueryFlags(caps);
    caps->read = context && MMCHasProfile(context, profile);
    caps->baseRate = orbx::KBpsPerSpeedFactor(discType);
    readMaxSpeedProperty(object, caps);
    float value = 0;
    // The fraction is dropped before the test, so 0.5 means no here, while the flags read through
    // flagOf take it as yes.
    if (floatProperty(object, "Caps_TrayOperations", &value))
        caps->canCloseTray = static_cast<std::int32_t>(value) != 0;
    if (caps->maxSpeedSettingF != 0)
        caps->maxSpeed = caps->maxSpeedSettingF;
    else if (caps->queryFlags & 1)
        caps->maxSpeed = GetMaxSpeedFactor(context, discType);
    caps->maxTransferLength = QueryMaxTransferLength(object);
    return true;
}

bool GetReaderCapsBD(MediaObject* object, ReaderCaps* caps) { return GetBdHdReaderCaps(object, kBdRomProfile, caps); }

bool GetReaderCapsHdDvd(MediaObject* object, ReaderCaps* caps)
{
    return GetBdHdReaderCaps(object, kHdDvdRomProfile, caps);
}

bool SetReadOptionsDVD(MediaObject* object, const ReadOptions* options)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !options)
        return false;
    if (MMCSetCDSpeed(context, cdSpeedField(readSpeedOf(object, options)), 0xFFFF))
        return true;
    return SetReadOptionsStreaming(object, options);
}

// Settles a speed and a block range, sends them as a streaming descriptor and falls back step by
// step: first without the restore bit, then to SET CD SPEED with the same speed.
bool SetReadOptionsStreaming(MediaObject* object, const ReadOptions* options)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !options)
        return false;
    const std::uint32_t asked = readSpeedOf(object, options);
    // The maximum becomes a very large figure, so that the nearest performance is the fastest one
    // offered.
    const std::uint32_t wanted = asked == 0 ? 0x7FFFFFFFu : asked;

    // The drive's own read performances: the start or end speed nearest the wanted one, with
    // the range it holds for.
    bool chosen = false;
    std::uint32_t speed = 0, start = 0, end = 0;
    std::uint8_t* reply = nullptr;
    int count = 60;
    // After the call, count is used as the number of descriptors that follow the reply's 8-byte
    // header.
    if (MMCGetPerformance(context, 0x10, 0, 0, kPerformanceDescriptorBytes, &count, &reply)) {
        tavu::ByteReader bytes(reply, 8 + static_cast<std::size_t>(count) * kPerformanceDescriptorBytes);
        std::int64_t best = 0;
        for (int i = 0; i < count; ++i) {
            const std::size_t at = 8 + static_cast<std::size_t>(i) * kPerformanceDescriptorBytes;
            // A descriptor holds start block, start speed, end block and end speed, 4 bytes each;
            // both speeds are candidates.
            for (const std::size_t field : {at + 4, at + 12}) {
                const std::uint32_t value = bytes.u32BEAt(field);
                const std::int64_t distance = std::llabs(static_cast<std::int64_t>(value) - wanted);
                // With 5540 wanted, 5000 is 540 away and 6000 is 460 away, so 6000 wins; on a tie
                // the earlier value stays.
                if (!chosen || distance < best) {
                    chosen = true;
                    best = distance;
                    speed = value;
                    start = bytes.u32BEAt(at);
                    end = bytes.u32BEAt(at + 8);
                }
            }
        }
        FreeReply(reply);
    }
    bool capacityFailed = false;
    if (!chosen) {
        // Without a performance to choose, the page's maximum over the whole disc; when the page
        // cannot be read either, the wanted speed itself, which the drive rounds to one it has.
        std::uint8_t* page = nullptr;
        speed = wanted;
        if (GetModePage2AShort(context, &page)) {
            speed = be16(page + 8);
            FreeReply(page);
        }
        start = 0;
        std::uint32_t last = 0;
        // Without the capacity the range would end at block 0, so even an accepted streaming
        // command is not relied on and SET CD SPEED follows.
        capacityFailed = !MMCReadCapacity(context, &last);
        end = capacityFailed ? 0 : last;
    }

    // MMC SET STREAMING performance descriptor: RA always, RDD (restore the drive's defaults)
    // when the maximum is asked for; read and write sizes per 1000 ms.
    std::uint8_t descriptor[kStreamingDescriptorBytes] = {};
    descriptor[0] = 0x01 | (options->speedFactor == 0 ? 0x04 : 0x00);
    putBE32(descriptor + 4, start);
    putBE32(descriptor + 8, end);
    // Written high byte first: 11080 kB/s goes out as 00 00 2B 48. The write size in bytes 20 to
    // 23 stays 0.
    putBE32(descriptor + 12, speed);
    putBE32(descriptor + 16, 1000);
    putBE32(descriptor + 24, 1000);
    bool sent = MMCSetStreaming(context, descriptor);
    // The refusal may concern the restore bit alone, so the same range and speed go out once more
    // without it.
    if (!sent && (descriptor[0] & 0x04)) {
        descriptor[0] &= ~0x04;
        sent = MMCSetStreaming(context, descriptor);
    }
    if (sent && !capacityFailed)
        return true;
    return MMCSetCDSpeed(context, cdSpeedField(speed), 0xFFFF);
}

bool EmptyRACaps(MediaObject*, RACaps* caps)
{
    if (!caps)
        return false;
    *caps = RACaps{};
    return true;
}

// The factor is passed on as it is, without conversion to kB/s, and a context without a reader
// gives false.
bool SetReadOptionsScsi(MediaObject* object, const ReadOptions* options)
{
    DriverContext* context = object ? object->context : nullptr;
    ScsiCDRom* reader = context ? context->reader : nullptr;
    if (!reader || !options)
        return false;
    return reader->setSpeed(options->speedFactor == 0 ? 99u : static_cast<std::uint32_t>(options->speedFactor));
}
