#pragma once
// The MMC commands that read what a disc holds and how it is laid out: READ TOC/PMA/ATIP,
// READ DISC INFORMATION, READ TRACK INFORMATION, READ CAPACITY, READ/SEND DISC STRUCTURE.
// Each runs through ExecuteDriverCommand with its report; replies are outside input, read
// through the bounds-checked reader. Functions that return a reply hand the caller a copy of
// exactly the bytes read, released with FreeReply.
#include <cstdint>

#include "driver/DriverContext.h"

void FreeReply(std::uint8_t* data);

// READ TOC/PMA/ATIP of one format: the 4-byte header first, then header length - 2 bytes
// rounded down to whole descriptors. data holds the header and the count descriptors.
bool MMCTocPmaAtip(DriverContext* context, int format, int descriptorSize, std::uint8_t** data, int* count);
bool MMCReadToc(DriverContext* context, std::uint8_t** data, int* count);
bool MMCReadFullToc(DriverContext* context, std::uint8_t** data, int* count);
bool MMCReadPma(DriverContext* context, std::uint8_t** data, int* count);
// The CD-TEXT packs without the header (count x 18 bytes); false when there are none.
bool MMCReadCDText(DriverContext* context, std::uint8_t** packs, int* count);
bool MMCReadSessionInfo(DriverContext* context, std::uint8_t** data);
// 34 bytes; byte 32 is always 0, bytes 9-11 too with clearHighBytes.
bool MMCReadDiscInformation(DriverContext* context, std::uint8_t** data, bool clearHighBytes, bool reportFailure);
// addressType 0 logical block address, 1 track number. Bytes beyond the reply's own length
// are 0; a failure leaves out all 0.
bool MMCReadTrackInformation(DriverContext* context, std::uint32_t address, int addressType, std::uint8_t out[34]);
// As above, then the 40-byte read when the reply says it has 40 bytes.
bool MMCReadTrackInformationEx(DriverContext* context, std::uint32_t address, int addressType,
                               std::uint8_t out[40]);
bool MMCReadCapacity(DriverContext* context, std::uint32_t* lastLba);
bool MMCReadDiscStructure(DriverContext* context, int mediaType, int format, int layer, std::uint32_t address,
                          int agid, std::uint8_t** data, int minimumLength, int timeoutSeconds);
bool MMCReadDVDStructure(DriverContext* context, int format, int layer, std::uint32_t address, int agid,
                         std::uint8_t** data, int minimumLength, int timeoutSeconds);
bool MMCReadBDStructure(DriverContext* context, std::uint8_t** data, int length);
bool MMCReadBDDiscInformation(DriverContext* context, std::uint8_t** data, int timeoutSeconds);
bool MMCSendDiscStructure(DriverContext* context, int format, const std::uint8_t* data);

// The last 8-byte TOC descriptor (MSF start in bytes 5-7) that starts at or before lba; the
// first one when none does or when there is less than one descriptor.
const std::uint8_t* FindTocEntryForLba(const std::uint8_t* descriptors, std::uint32_t length, int lba);
