#include "device/MmcConfiguration.h"

#include <algorithm>
#include <cstring>

#include "core/DiscType.h"
#include "orbx/ICDInfo.h"
#include "orbx/OrbxExports.h"
#include "device/CDInfoRecord.h"
#include "device/DriverCommand.h"
#include "device/MmcDiscInfo.h"
#include "device/ScsiBaseDevice.h"
#include "tavu/ByteReader.h"

namespace {

constexpr int kHeaderBytes = 8;
constexpr int kFeatureHeaderBytes = 4;
// The allocation length of GET CONFIGURATION has 16 bits: a longer reply cannot be read.
constexpr std::uint32_t kMaxConfigurationBytes = 0xFFFF;
constexpr std::uint8_t kStateUnknown = 0, kStateCached = 1, kStateAbsent = 3;
constexpr int kAllFeaturesSeconds = 15;
constexpr int kCoreProbeSeconds = 10;
constexpr int kOneFeatureSeconds = 1;
constexpr int kProfileSeconds = 30;
constexpr int kCoreFeature = 0x0001;

enum FeatureCode : int {
    kProfileList = 0x0000, kDvdRead = 0x001F, kIncrementalStreaming = 0x0021, kRestrictedOverwrite = 0x0026,
    kRigidRestrictedOverwrite = 0x002C, kCdRwMediaWrite = 0x0037,
};

std::uint8_t* transfer(DriverContext* context) { return context->recorder->getTransferBuffer(); }

void putBE16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void putBE32(std::uint8_t* at, std::uint32_t value)
{
    putBE16(at, value >> 16);
    putBE16(at + 2, value);
}

void reportFailure(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

void postDump(DriverContext* context, const std::uint8_t* data, std::uint32_t length)
{
    PostPlainMessage(context, FormatHexDump(context, data, length, 8));
}

// Bytes 0-3 of a reply or cached copy + 4: the bytes it holds.
std::uint32_t replyBytes(const std::uint8_t* data)
{
    tavu::ByteReader bytes(data, kHeaderBytes);
    return bytes.u32BEAt(0) + 4u;
}

std::uint8_t* copyOf(const std::uint8_t* data, std::uint32_t length)
{
    auto* copy = new std::uint8_t[length];
    std::memcpy(copy, data, length);
    return copy;
}

bool validFeatureCode(int code) { return code >= 0 && code <= 0xFFFF; }

// The current bit of the one descriptor behind an 8-byte header.
bool currentBit(const std::uint8_t* reply, std::uint32_t length)
{
    tavu::ByteReader bytes(reply, length);
    return (bytes.u8At(10) & 0x01) != 0;
}

// A feature read alone with exactly `length` bytes: whether it was read and is current.
// nullopt-like: -1 not read, 0 read and not current, 1 read and current.
int featureCurrent(DriverContext* context, int code, int length)
{
    std::uint8_t* data = nullptr;
    if (!MMCGetConfigurationEx(context, 2, code, &data, length, 0))
        return -1;
    const int current = currentBit(data, static_cast<std::uint32_t>(length)) ? 1 : 0;
    FreeReply(data);
    return current;
}

void setDiscType(orbx::CDInfoRecord* record, int index, bool erasable)
{
    record->discTypeIndex = index;
    record->discTypeName = orbx::discTypeName(index);
    record->erasable = erasable ? 1 : 0;
}

const char* familyName(std::int32_t category)
{
    switch (category) {
    case 0: return "CD";
    case 1: return "DVD";
    case 2: return "BD";
    case 3: return "HDDVD";
    default: return "UNKNOWN";
    }
}

int profileDiscType(int profile)
{
    switch (profile) {
    case 0x0008: return kCdRom;
    case 0x0009: return kCdR;
    case 0x000A: return kCdRw;
    case 0x0011: return kDvdMinusR;
    case 0x0012: return kDvdRam;
    case 0x0013: return kDvdMinusRwRo;
    case 0x0014: return kDvdMinusRw;
    case 0x0015: return kDvdMinusRDl;
    case 0x0016: return kDvdMinusRDlLj;
    case 0x001A: return kDvdPlusRw;
    case 0x001B: return kDvdPlusR;
    case 0x002B: return kDvdPlusRDl;
    case 0x0040: return kBdRom;
    case 0x0041: return kBdR;
    case 0x0042: return kBdRRr;
    case 0x0043: return kBdRe;
    case 0x0050: return kHdDvdRom;
    case 0x0051: return kHdDvdR;
    case 0x0052: return kHdDvdRw;
    default: return -1;
    }
}

} // namespace

bool MMCGetConfiguration(DriverContext* context, int rt, int startingFeature, std::uint8_t** data, int wantedLength,
                         bool exact, int timeoutSeconds)
{
    *data = nullptr;
    if (!context || !context->recorder || !validFeatureCode(startingFeature) || wantedLength < 0)
        return false;
    std::uint8_t cdb[10] = {0x46, static_cast<std::uint8_t>(rt & 3)};
    putBE16(cdb + 2, static_cast<std::uint32_t>(startingFeature));
    putBE16(cdb + 7, kHeaderBytes);
    if (!ExecuteDriverCommand(context, 10, cdb, kHeaderBytes, 0, timeoutSeconds, true)) {
        reportFailure(context);
        return false;
    }
    std::uint8_t* header = transfer(context);
    header[0] = header[1] = 0;
    std::uint32_t length = std::min(replyBytes(header), kMaxConfigurationBytes);
    if (length < static_cast<std::uint32_t>(wantedLength)) {
        postDump(context, header, kHeaderBytes);
        return false;
    }
    if (exact)
        length = static_cast<std::uint32_t>(wantedLength);
    if (length > kMaxConfigurationBytes)
        return false;
    putBE16(cdb + 7, length);
    if (!ExecuteDriverCommand(context, 10, cdb, length, 0, timeoutSeconds, true)) {
        reportFailure(context);
        return false;
    }
    // A header that does not fit (exact reads under 8 bytes) is left as the drive sent it.
    *data = copyOf(transfer(context), std::max<std::uint32_t>(length, 1));
    if (length >= 4)
        putBE32(*data, length - 4);
    return true;
}

bool MMCGetConfigurationEx(DriverContext* context, int rt, int startingFeature, std::uint8_t** data,
                           int wantedLength, int timeoutSeconds)
{
    return MMCGetConfiguration(context, rt, startingFeature, data, wantedLength, true, timeoutSeconds);
}

bool LoadFeatureCache(DriverContext* context)
{
    std::uint8_t* reply = nullptr;
    if (!MMCGetConfiguration(context, 0, 0, &reply, kHeaderBytes, false, kAllFeaturesSeconds))
        return false;
    const std::uint32_t length = replyBytes(reply);
    postDump(context, reply, length);
    tavu::ByteReader bytes(reply, length);
    const std::uint16_t profile = bytes.u16BEAt(6);
    for (std::uint32_t at = kHeaderBytes; at + kFeatureHeaderBytes <= length;) {
        const std::uint32_t code = bytes.u16BEAt(at);
        const std::uint32_t size = kFeatureHeaderBytes + bytes.u8At(at + 3);
        if (size > length - at)
            break;  // runs past the reply: asked for alone when someone needs it
        if (code < kFeatureCount && context->featureState[code] == kStateUnknown) {
            auto* copy = new std::uint8_t[kHeaderBytes + size]();
            putBE32(copy, size + 4);
            putBE16(copy + 6, profile);
            std::memcpy(copy + kHeaderBytes, reply + at, size);
            context->featureData[code] = copy;
            context->featureState[code] = kStateCached;
        }
        at += size;
    }
    FreeReply(reply);
    return true;
}

bool MMCGetFeature(DriverContext* context, int featureCode, std::uint8_t** data, int wantedLength)
{
    *data = nullptr;
    if (!context || !validFeatureCode(featureCode))
        return false;
    if (featureCode >= kFeatureCount)
        return MMCGetConfiguration(context, 2, featureCode, data, wantedLength, false, 0);
    if (!context->featureCacheLoaded) {
        if (!LoadFeatureCache(context)) {
            std::uint8_t* core = nullptr;
            if (MMCGetConfigurationEx(context, 2, kCoreFeature, &core, kHeaderBytes, kCoreProbeSeconds))
                FreeReply(core);
            else
                std::fill(std::begin(context->featureState), std::end(context->featureState), kStateAbsent);
        }
        context->featureCacheLoaded = 1;
    }
    std::uint8_t& state = context->featureState[featureCode];
    if (state == kStateCached) {
        const std::uint8_t* cached = context->featureData[featureCode];
        const std::uint32_t length = replyBytes(cached);
        if (wantedLength < 0 || static_cast<std::uint32_t>(wantedLength) > length)
            return false;
        *data = copyOf(cached, length);
        return true;
    }
    if (state == kStateAbsent)
        return false;
    if (!MMCGetConfiguration(context, 2, featureCode, data, wantedLength, false, kOneFeatureSeconds)) {
        state = kStateAbsent;
        return false;
    }
    const std::uint32_t length = replyBytes(*data);
    context->featureData[featureCode] = copyOf(*data, length);
    postDump(context, *data, length);
    state = kStateCached;
    return true;
}

void DropCachedFeatures(DriverContext* context)
{
    if (!context)
        return;
    for (int code = 0; code < kFeatureCount; ++code) {
        if (context->featureState[code] != kStateCached)
            continue;
        delete[] context->featureData[code];
        context->featureData[code] = nullptr;
        context->featureState[code] = kStateUnknown;
    }
}

bool MMCHasProfile(DriverContext* context, int profile)
{
    std::uint8_t* list = nullptr;
    if (!MMCGetFeature(context, kProfileList, &list, 16)) {
        reportFailure(context);
        return false;
    }
    const std::uint32_t length = replyBytes(list);
    tavu::ByteReader bytes(list, length);
    const std::uint32_t end = std::min<std::uint32_t>(12u + bytes.u8At(11), length);
    bool found = false;
    for (std::uint32_t at = 12; at + 4 <= end && !found; at += 4)
        found = bytes.u16BEAt(at) == profile;
    FreeReply(list);
    return found;
}

bool DetectDiscType(DriverContext* context, orbx::CDInfoRecord* record)
{
    std::uint8_t* reply = nullptr;
    if (!MMCGetConfigurationEx(context, 2, kCoreFeature, &reply, 16, kProfileSeconds)) {
        reportFailure(context);
        return DetectDVDMediaType(context, record);
    }
    tavu::ByteReader bytes(reply, 16);
    const int profile = bytes.u16BEAt(6);
    FreeReply(reply);
    if (profile == 0x0010)
        return DetectDVDMediaType(context, record);
    const int index = profileDiscType(profile);
    setDiscType(record, index, ORBX_IsDiscTypeEraseable(index));
    record->category = ORBX_GetDiscTypeCategory(index);
    record->familyName = familyName(record->category);
    return true;
}

bool DetectDVDMediaType(DriverContext* context, orbx::CDInfoRecord* record)
{
    std::uint8_t* structure = nullptr;
    if (featureCurrent(context, kDvdRead, 12) == 1 &&
        MMCReadDVDStructure(context, 0, 0, 0, 0, &structure, 21, 0)) {
        tavu::ByteReader bytes(structure, 21);
        const int bookType = bytes.u8At(4) >> 4;
        FreeReply(structure);
        record->familyName = "DVD";
        record->category = 1;
        switch (bookType) {
        case 0: setDiscType(record, kDvdRom, false); break;
        case 1: setDiscType(record, kDvdRam, true); break;
        case 2: setDiscType(record, kDvdMinusR, false); break;
        case 3: setDiscType(record, kDvdMinusRwRo, true); break;
        case 9: setDiscType(record, kDvdPlusRw, true); break;
        case 10: setDiscType(record, kDvdPlusR, false); break;
        default: setDiscType(record, -1, false); break;
        }
        return true;
    }
    record->familyName = "CD";
    return DetectCDMediaType(context, record);
}

bool DetectCDMediaType(DriverContext* context, orbx::CDInfoRecord* record)
{
    // The record's disc information is the 34-byte reply when it was read.
    tavu::ByteReader info(record->discInformation, record->discInformation ? orbx::kDiscInformationSize : 0);
    const bool haveInfo = record->discInformation != nullptr;
    if (haveInfo && (info.u8At(2) & 0x10))
        setDiscType(record, kCdRw, true);
    else
        setDiscType(record, -1, false);
    record->familyName = "CD";
    record->category = 0;

    const int mediaWrite = featureCurrent(context, kCdRwMediaWrite, 16);
    if (mediaWrite == 1) {
        setDiscType(record, kCdRw, true);
    } else if (mediaWrite < 0 && featureCurrent(context, kIncrementalStreaming, 16) >= 0) {
        int overwrite = featureCurrent(context, kRestrictedOverwrite, 12);
        if (overwrite < 0)
            overwrite = featureCurrent(context, kRigidRestrictedOverwrite, 16);
        if (overwrite == 1)
            setDiscType(record, kCdRw, true);
    }
    if (record->discTypeIndex >= 0)
        return true;
    if (!haveInfo) {
        setDiscType(record, kCdRom, false);
        return true;
    }
    switch (info.u8At(2) & 0x03) {
    case 0:
    case 1: setDiscType(record, kCdR, false); break;
    case 3: setDiscType(record, kCdRw, true); break;
    default: setDiscType(record, kCdRom, false); break;
    }
    return true;
}

int DvdBookTypeToDiscType(int bookType)
{
    switch (bookType) {
    case 0: return kDvdRom;
    case 1: return kDvdRam;
    case 2: return kDvdMinusR;
    case 3: return kDvdMinusRw;
    case 9: return kDvdPlusRw;
    case 10: return kDvdPlusR;
    case 14: return kDvdPlusRDl;
    default: return -1;
    }
}

int GetCurrentDiscType(DriverContext* context)
{
    if (!context || !context->driver || !context->driver->readCdStructure)
        return -1;
    orbx::ICDInfo* info = context->driver->readCdStructure(context, 0x102);
    if (!info)
        return -1;
    const int type = info->GetDiscTypeIndex();
    info->Release();
    return type;
}
