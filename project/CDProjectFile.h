#pragma once
// The project file of planned sessions: a 56-byte header, a table of 36-byte session records,
// a table of 32-byte track records (tracks 1 to n over all sessions), then the sessions'
// data one after the other. All numbers little-endian. The records here are the file's own
// bytes; Parse checks every size, table and data range against the bytes and the stream
// before any of them is believed.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orbx {

inline constexpr char kCDProjectMagic[16] = "ORBXProjectFile";  // with its zero byte
inline constexpr std::uint32_t kCDProjectHeaderBytes = 56;
inline constexpr std::uint32_t kCDProjectSessionRecordBytes = 36;
inline constexpr std::uint32_t kCDProjectTrackRecordBytes = 32;

#pragma pack(push, 1)
struct CDProjectHeader {
    char magic[16];
    std::uint32_t size;  // header and both tables
    std::uint64_t sessionTable;
    std::uint64_t trackTable;
    std::uint32_t reserved[2];
    std::uint32_t finalized;  // 1: the disc was complete
    std::uint32_t sessionCount;
    std::uint32_t trackCount;
};

struct CDProjectSessionRecord {
    std::uint32_t recordSize;
    std::uint64_t dataLength;
    std::uint64_t dataOffset;  // from the start of the file
    std::int32_t readMode;
    std::int32_t leadInLength;
    std::int32_t leadInInfo;
    std::int32_t trackCount;
};

// Control before sector format: the reverse of the session layout's entry.
struct CDProjectTrackRecord {
    std::uint32_t recordSize;
    std::int32_t trackMode;
    std::int32_t pregap;
    std::int32_t start;
    std::int32_t length;
    std::int32_t control;
    std::int32_t sectorFormat;
    std::int32_t number;
};
#pragma pack(pop)

static_assert(std::endian::native == std::endian::little, "the records are the file's little-endian bytes");
static_assert(sizeof(CDProjectHeader) == kCDProjectHeaderBytes);
static_assert(offsetof(CDProjectHeader, size) == 16 && offsetof(CDProjectHeader, sessionTable) == 20 &&
              offsetof(CDProjectHeader, trackTable) == 28 && offsetof(CDProjectHeader, reserved) == 36 &&
              offsetof(CDProjectHeader, finalized) == 44 && offsetof(CDProjectHeader, sessionCount) == 48 &&
              offsetof(CDProjectHeader, trackCount) == 52);
static_assert(sizeof(CDProjectSessionRecord) == kCDProjectSessionRecordBytes);
static_assert(offsetof(CDProjectSessionRecord, dataLength) == 4 && offsetof(CDProjectSessionRecord, dataOffset) == 12 &&
              offsetof(CDProjectSessionRecord, readMode) == 20 && offsetof(CDProjectSessionRecord, leadInLength) == 24 &&
              offsetof(CDProjectSessionRecord, leadInInfo) == 28 && offsetof(CDProjectSessionRecord, trackCount) == 32);
static_assert(sizeof(CDProjectTrackRecord) == kCDProjectTrackRecordBytes);
static_assert(offsetof(CDProjectTrackRecord, trackMode) == 4 && offsetof(CDProjectTrackRecord, pregap) == 8 &&
              offsetof(CDProjectTrackRecord, start) == 12 && offsetof(CDProjectTrackRecord, length) == 16 &&
              offsetof(CDProjectTrackRecord, control) == 20 && offsetof(CDProjectTrackRecord, sectorFormat) == 24 &&
              offsetof(CDProjectTrackRecord, number) == 28);

// The header and both tables as the object keeps them.
struct CDProjectImage {
    CDProjectHeader header{};
    std::vector<CDProjectSessionRecord> sessions;
    std::vector<CDProjectTrackRecord> tracks;

    // 56 + 36 x sessions + 32 x tracks; the header's size, offsets and counts set from it.
    void fillHeader(bool finalized);
    // The header and tables as the file holds them.
    std::vector<std::uint8_t> bytes() const;
};

// Whether the first 16 bytes are the magic with its zero byte.
bool HasCDProjectMagic(const std::uint8_t* header, std::size_t size);
// The header's size field; 0 when fewer than 56 bytes are given.
std::uint32_t CDProjectSizeField(const std::uint8_t* header, std::size_t size);

// The header and tables of a file whose first size bytes (the header's size field) are given,
// its stream holding streamSize bytes: nothing when the magic is wrong, a table lies outside
// the size, a record's size is not its own, the sessions' track counts add up to more than the
// header's, or a session's data lie outside the stream.
std::optional<CDProjectImage> ParseCDProjectImage(const std::uint8_t* bytes, std::size_t size,
                                                  std::uint64_t streamSize);

} // namespace orbx
