#pragma once
// Small ISO 9660 record and identifier functions shared by the volume model, the directory
// writers and the reader. Record offsets follow ECMA-119 9.1 (Directory Record).
#include "fs/ISOVolumeParts.h"

#include <cstdint>
#include <vector>

namespace orbx {

class IManager;
class INameConverter;
class IReadStream;
class IString;

// File-system flag bits.
namespace fsflags {
inline constexpr std::uint32_t Level1 = 0x01, Level2 = 0x02, Romeo = 0x04, Joliet = 0x08, JolietRestricted = 0x10,
                               XA = 0x20, AnyUdf = 0x1F80;
}

// Bytes one entry of an n-character name takes in the directory records of every selected
// file system, and the same for a directory with its "." and ".." records and its path
// table records: the bounds that size a volume before it is laid out.
std::int64_t EntryRecordBytes(std::int32_t n, std::uint32_t flags);
std::int64_t DirectoryRecordBytes(std::int32_t n, std::uint32_t flags);

// 34 + L - L mod 2 + S + S mod 2, with L the converter's identifier length for the entry
// (key and name as the converter records them; mode 0 for a file, 1 otherwise) and S the
// system-use length. -1 when the name cannot be converted.
std::int32_t GetRecordLength(INameConverter* converter, std::uint32_t key, IString* name, bool isFile,
                             std::int32_t systemUseLength);

// Zeroes the record's length and fills length, recording date (7 bytes), volume sequence
// number and identifier; extent, size and flags are the caller's. False when the name
// cannot be converted.
bool FillDirectoryRecord(std::uint8_t* record, INameConverter* converter, std::uint32_t key, IString* name,
                         bool isFile, const std::uint8_t date[7], std::int32_t systemUseLength);
// A "." (which 0) or ".." (which 1) record.
void FillDotRecord(std::uint8_t* record, std::uint8_t which, const std::uint8_t date[7], std::int32_t systemUseLength);

// The CD-ROM XA system-use field at the end of a record with identifier length L.
enum class XAEntry { Other, File, Form2File, Directory };
void FillXASystemUse(std::uint8_t* record, std::uint8_t identifierLength, XAEntry kind, std::uint8_t fileNumber);

// Parts of an identifier such as NAME.EXT;1: the length of the part, copied to out when
// out is given.
std::int32_t GetIdentifierBase(const std::uint8_t* identifier, std::uint32_t length, std::uint8_t* out);
std::int32_t GetIdentifierExtension(const std::uint8_t* identifier, std::uint32_t length, std::uint8_t* out);
std::int32_t GetIdentifierVersion(const std::uint8_t* identifier, std::uint32_t length, std::uint8_t* out);

std::uint32_t PathTableRecordLength(std::int32_t identifierLength);
bool IsISODChar(std::uint8_t c);
// count big-endian UCS-2 units, each 0x00 and the ASCII byte.
void WidenToUCS2BE(const char* ascii, std::uint8_t* out, std::uint32_t count);
bool IsSelfRecord(const std::uint8_t* record);
bool IsParentRecord(const std::uint8_t* record);

// A stream over the extent that a directory record names (data length rounded up to whole
// blocks when asked), relative to a base stream that begins at startAddress; null for an
// interleaved, truncated or misplaced record.
IReadStream* OpenExtentStream(IManager* manager, IReadStream* base, std::uint32_t startAddress, const IsoRecord& record,
                              bool roundUp);

// The records of the directory that record names, each copied. A record is taken only when
// it is at least 34 bytes, lies inside its 2048-byte piece and holds its identifier; a
// shorter length byte ends the piece. False for a record that is no readable directory or
// when the directory's extent cannot be read.
bool ReadDirectoryRecords(IManager* manager, IReadStream* base, std::uint32_t startAddress, const IsoRecord& record,
                          std::vector<IsoRecord>& records);

} // namespace orbx
