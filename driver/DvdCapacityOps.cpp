// The sequential DVD tables' capacity, first writable address and the disc's identification
// from its ADIP. Replies are outside input and are read through the bounds-checked reader.
#include "driver/DvdRecordingOps.h"

#include <cstring>

#include "orbx/IString.h"
#include "device/CDInfoRecord.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "driver/MediaBCARecord.h"
#include "driver/MediaInfoOps.h"
#include "driver/MediaManufacturerRecord.h"
#include "tavu/ByteReader.h"

namespace {

// Structure formats, the smallest replies accepted for them, and the track number tried when the
// last track cannot be read.
constexpr int kAdipFormat = 0x11, kPhysicalFormat = 0x00, kPreRecordedFormat = 0x0E, kBcaFormat = 0x03;
constexpr int kAdipBytes = 260, kPhysicalFormatBytes = 21, kPreRecordedBytes = 44, kBcaBytes = 68;
constexpr int kInvisibleTrack = 0xFF;

// A READ DISC STRUCTURE copy, exactly as long as its length field says.
struct Structure {
    // Owns the reply and frees it when the scope ends, hence no copying. The length field leaves
    // out its own two bytes: a field of 258 means 260 bytes. Without a reply the reader is empty.
    std::uint8_t* data = nullptr;
    Structure() = default;
    Structure(const Structure&) = delete;
    Structure& operator=(const Structure&) = delete;
    ~Structure() { FreeReply(data); }
    tavu::ByteReader reader() const { return tavu::ByteReader(data, data ? (data[0] << 8 | data[1]) + 2u : 0); }
};

bool readStructure(DriverContext* context, int format, int minimumLength, Structure* out)
{
    return context && MMCReadDVDStructure(context, format, 0, 0, 0, &out->data, minimumLength, 0);
}

std::int64_t tableCapacity(MediaObject* object)
{
    // The table is null until a driver is bound, and its capacity entry may be missing; both give
    // 0.
    return object->table && object->table->getCapacity ? object->table->getCapacity(object) : 0;
}

// The disc type of the current profile, when the drive can tell it.
void detectDiscType(DriverContext* context, std::int32_t* discType)
{
    orbx::CDInfoRecord info;
    if (DetectDiscType(context, &info))
        *discType = info.discTypeIndex;
}

// ADIP byte n is reply byte n + 4: the maker's id, the media type and the revision.
void identification(tavu::ByteReader& r, MediaManufacturerRecord* record)
{
    // The three fields are adjacent: bytes 23 to 30, 31 to 33, and 34. The physical format reply
    // is read at the same positions.
    r.bytesAt(23, record->manufacturerId, 8);
    r.bytesAt(31, record->mediaTypeId, 3);
    record->productRevision = r.u8At(34);
}

void addSpeed(MediaManufacturerRecord* record, double factor)
{
    // Speeds beyond the array's size are dropped. The count starts at 0 because the callers clear
    // the record first.
    if (record->speedCount < sizeof record->speeds / sizeof record->speeds[0])
        record->speeds[record->speedCount++].speedFactor = factor;
}

} // namespace

// Tries the free blocks of the last track, then those of the invisible track, and finally the
// distance from the last recorded block to the lead-out. A result of 0 covers both a full disc and
// a failed command.
std::int32_t GetFreeCapacity(MediaObject* object)
{
    DriverContext* context = object ? object->context : nullptr;
    std::uint8_t* info = nullptr;
    if (!context || !MMCReadDiscInformation(context, &info, false, true))
        return 0;
    tavu::ByteReader di(info, orbx::kDiscInformationSize);
    const std::uint8_t status = di.u8At(2) & 0x03;
    // The track number is split in the reply, with its high byte at 11 and its low byte at 6.
    const std::uint32_t lastTrack = std::uint32_t(di.u8At(11)) << 8 | di.u8At(6);
    // Converts minutes, seconds and frames to a block address, less the two-second offset:
    // 79:59:74 gives (4740 + 59 - 2) * 75 + 74 = 359849. Signed arithmetic lets an empty 0:00:00
    // become -150, which the last comparison turns into 0. The values must be taken before the
    // reply is freed.
    const std::int64_t leadOut = (std::int64_t(di.u8At(21)) * 60 + di.u8At(22) - 2) * 75 + di.u8At(23);
    FreeReply(info);
    if (status == 2 || status == 3)
        return 0;
    std::uint8_t track[orbx::kTrackInformationSize];
    if (MMCReadTrackInformation(context, lastTrack, 1, track) ||
        MMCReadTrackInformation(context, kInvisibleTrack, 1, track))
        return static_cast<std::int32_t>(tavu::ByteReader(track, sizeof track).u32BEAt(16));
    std::uint32_t lastLba = 0;
    if (!MMCReadCapacity(context, &lastLba))
        return 0;
    return leadOut > std::int64_t(lastLba) ? static_cast<std::int32_t>(leadOut - lastLba) : 0;
}

std::int32_t GetAdipCapacity(MediaObject* object)
{
    Structure adip;
    if (!object || !readStructure(object->context, kAdipFormat, kAdipBytes, &adip))
        return 0;
    tavu::ByteReader r = adip.reader();
    // Both ends belong to the data area, hence the 1: a start of 196608 and an end of 2491711 give
    // 2295104 blocks.
    return static_cast<std::int32_t>(r.u32BEAt(12) - r.u32BEAt(8) + 1);
}

bool GetNextWritableAddress(MediaObject* object, std::int32_t, std::int32_t, std::int32_t track, std::uint32_t* address)
{
    DriverContext* context = object ? object->context : nullptr;
    std::uint8_t info[orbx::kTrackInformationSize];
    if (!context || !address || !MMCReadTrackInformation(context, static_cast<std::uint32_t>(track), 1, info))
        return false;
    // Bit 0 of byte 7 says whether the address field is valid. The function still returns true
    // with address 0 when it is not, so true means just that the track was read.
    tavu::ByteReader r(info, sizeof info);
    *address = (r.u8At(7) & 0x01) ? r.u32BEAt(12) : 0;
    return true;
}

bool ReadAdipManufacturerInfo(MediaObject* object, MediaManufacturerRecord* record)
{
    if (!record)
        return false;
    std::memset(record, 0, sizeof *record);
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    Structure adip;
    if (readStructure(context, kAdipFormat, kAdipBytes, &adip)) {
        tavu::ByteReader r = adip.reader();
        // The book type is a first answer; detectDiscType replaces it at the end if the drive
        // reports a type.
        record->discType = DvdBookTypeToDiscType(r.u8At(4) >> 4);
        identification(r, record);
        record->capacity = tableCapacity(object);
        // The reference speeds: 1x and 2x in units of 1/23, then the 4x block's and the 8x
        // block's when the ADIP says they are there.
        addSpeed(record, r.u8At(36) / 23.0);
        // A byte of 46 gives 46 / 23 = 2.0.
        addSpeed(record, r.u8At(37) / 23.0);
        const std::uint8_t extended = r.u8At(22);
        // A block is used when its bit in byte 22 is set and its first byte also holds the
        // expected number. A byte of 38 then stands for 4x, and a second speed equal to the first
        // is not added twice.
        if ((extended & 0x01) && r.u8At(68) == 1) {
            addSpeed(record, r.u8At(70) / 38.0 * 4.0);
            if (r.u8At(71) != r.u8At(70))
                addSpeed(record, r.u8At(71) / 38.0 * 4.0);
        }
        // The two bytes have different scales: 54 at byte 102 gives 6x, and 70 at byte 103 gives
        // 8x.
        if ((extended & 0x02) && r.u8At(100) == 2) {
            addSpeed(record, r.u8At(102) / 54.0 * 6.0);
            addSpeed(record, r.u8At(103) / 70.0 * 8.0);
        }
        detectDiscType(context, &record->discType);
        return true;
    }
    // Reached when the ADIP cannot be read. No speeds are added on this path, so the speed count
    // stays 0.
    Structure pfi;
    if (!readStructure(context, kPhysicalFormat, kPhysicalFormatBytes, &pfi))
        return false;
    tavu::ByteReader r = pfi.reader();
    record->discType = DvdBookTypeToDiscType(r.u8At(4) >> 4);
    record->capacity = tableCapacity(object);
    // The dump takes bytes 21 to 36 straight from the reply, past the reader's bounds checks. A
    // field of 37 guarantees 39 bytes, enough for the dump and for the identification up to byte
    // 34.
    if (r.u16BEAt(0) >= 37) {
        if (orbx::IString* dump = FormatHexDump(context, pfi.data + 21, 16, 8))
            PostPlainMessage(context, dump);
        identification(r, record);
    }
    detectDiscType(context, &record->discType);
    return true;
}

bool ReadPreRecordedManufacturerInfo(MediaObject* object, MediaManufacturerRecord* record)
{
    if (!record)
        return false;
    std::memset(record, 0, sizeof *record);
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    detectDiscType(context, &record->discType);
    Structure lead;
    // Without the pre-recorded information the physical format is tried instead, with the same
    // record.
    if (!readStructure(context, kPreRecordedFormat, kPreRecordedBytes, &lead))
        return ReadMediaManufacturerInfoPhysical(object, record);
    tavu::ByteReader r = lead.reader();
    record->capacity = tableCapacity(object);
    // Fields 3 and 4 of the pre-pits, each behind its field number: the maker's name in two
    // halves of six characters.
    if (r.u8At(20) == 3)
        r.bytesAt(21, record->manufacturerId, 6);
    // The second half goes behind the first, at offset 6. If one field is missing, its half of the
    // name stays zero.
    if (r.u8At(28) == 4)
        r.bytesAt(29, record->manufacturerId + 6, 6);
    return true;
}

bool ReadMediaBCAInfoDVD(MediaObject* object, MediaBCARecord* record)
{
    if (!record)
        return false;
    *record = MediaBCARecord{};
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    std::uint8_t* reply = nullptr;
    if (!MMCReadDiscStructure(context, 1, kBcaFormat, 0, 0, 0, &reply, kBcaBytes, 10))
        return false;
    // The data follows a four-byte header. Here the reader is bounded by the 68 bytes requested,
    // not by the length field, and the copy must be made before the reply is freed.
    tavu::ByteReader(reply, kBcaBytes).bytesAt(4, record->bca, sizeof record->bca);
    FreeReply(reply);
    detectDiscType(context, &record->discType);
    return true;
}
