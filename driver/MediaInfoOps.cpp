#include "driver/MediaInfoOps.h"

#include <cstring>

#include "device/CDInfoRecord.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "driver/MediaBCARecord.h"
#include "driver/MediaManufacturerRecord.h"
#include "tavu/ByteReader.h"

namespace {

constexpr int kBdReadFeature = 0x40;
constexpr int kBdStructureBytes = 4100;  // header and one 4096-byte disc information block

std::int64_t tableCapacity(MediaObject* object)
{
    return object->table && object->table->getCapacity ? object->table->getCapacity(object) : 0;
}

// The disc type of the current profile, when the drive can tell it.
void detectDiscType(DriverContext* context, std::int32_t* discType)
{
    orbx::CDInfoRecord detected;
    if (DetectDiscType(context, &detected))
        *discType = detected.discTypeIndex;
    orbx::freeCDInfoRecord(detected);
}

} // namespace

bool ReadMediaManufacturerInfoPhysical(MediaObject* object, MediaManufacturerRecord* record)
{
    if (!record)
        return false;
    std::memset(record, 0, sizeof *record);
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    std::uint8_t* structure = nullptr;
    if (!MMCReadDVDStructure(context, 0, 0, 0, 0, &structure, 21, 0))
        return false;
    const std::uint32_t dataLength = tavu::ByteReader(structure, 2).u16BEAt(0);
    tavu::ByteReader bytes(structure, dataLength + 2u);
    record->discType = DvdBookTypeToDiscType(bytes.u8At(4) >> 4);
    record->capacity = tableCapacity(object);
    // The disc's manufacturing information behind the layer descriptor, for the log.
    if (dataLength > 36)
        PostPlainMessage(context, FormatHexDump(context, structure + 21, 16, 8));
    FreeReply(structure);
    detectDiscType(context, &record->discType);
    return true;
}

bool ReadMediaManufacturerInfoBD(MediaObject* object, MediaManufacturerRecord* record)
{
    if (!record)
        return false;
    std::memset(record, 0, sizeof *record);
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    std::uint8_t* info = nullptr;
    if (!MMCReadBDStructure(context, &info, kBdStructureBytes) &&
        !MMCReadDiscStructure(context, 1, 0, 0, 0, 0, &info, 68, 0))
        return false;
    // Either read keeps exactly the length the reply's header gives.
    const std::size_t length = tavu::ByteReader(info, 2).u16BEAt(0) + 2u;
    tavu::ByteReader bytes(info, length);
    record->discType = kBdRom;
    record->capacity = tableCapacity(object);
    // The first disc information unit: "DI", then at its byte 8 the disc type "BDR" or "BDW"
    // of a recordable disc, which carries the manufacturer (unit bytes 100-105) and the media
    // type (106-108).
    const std::uint8_t kind = bytes.u8At(14);
    if (length >= 113 && bytes.u8At(12) == 'B' && bytes.u8At(13) == 'D' && (kind == 'R' || kind == 'W')) {
        std::memcpy(record->manufacturerId, info + 104, 6);
        std::memcpy(record->mediaTypeId, info + 110, 3);
    }
    FreeReply(info);
    detectDiscType(context, &record->discType);
    return true;
}

bool ReadMediaBCAInfoBD(MediaObject* object, MediaBCARecord* record)
{
    if (!record)
        return false;
    *record = MediaBCARecord{};
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    // BD Read descriptor (behind the 8-byte header): version in byte 2 bits 5-2, BCA in byte 4 bit 0.
    std::uint8_t* feature = nullptr;
    if (!MMCGetFeature(context, kBdReadFeature, &feature, 18))
        return false;
    tavu::ByteReader descriptor(feature + 8, 10);
    const bool readsBca = ((descriptor.u8At(2) >> 2) & 0x0F) != 0 && (descriptor.u8At(4) & 0x01) != 0;
    FreeReply(feature);
    if (!readsBca)
        return false;
    std::uint8_t* info = nullptr;
    if (!MMCReadBDDiscInformation(context, &info, 10))
        return false;
    std::memcpy(record->bca, info + 4, 60);
    FreeReply(info);
    detectDiscType(context, &record->discType);
    return true;
}
