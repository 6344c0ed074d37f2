#pragma once
// What the disc-structure reading gathers about a disc, before it becomes an ICDInfo.
// Every buffer is a new[] block owned by the record's holder and freed with delete[], as
// the MMC reply copies are, so that those copies can be stored as they come; the two names
// point at the library's constant texts and are never freed.
#include <cstdint>

namespace orbx {

inline constexpr std::uint32_t kDiscInformationSize = 34;   // READ DISC INFORMATION
inline constexpr std::uint32_t kSessionInformationSize = 12; // READ TOC/PMA/ATIP format 1
inline constexpr std::uint32_t kTrackInformationSize = 34;  // READ TRACK INFORMATION
inline constexpr std::uint32_t kCDTextPackSize = 18;

struct CDInfoRecord {
    std::uint8_t* discInformation = nullptr;
    std::uint8_t* sessionInformation = nullptr;
    std::uint32_t pmaCount = 0;
    // Format 3 reply: 4-byte header, then 11-byte descriptors.
    std::uint8_t* pma = nullptr;
    std::uint32_t tocCount = 0;
    // Format 0 reply: 4-byte header with a big-endian length, then 8-byte descriptors.
    std::uint8_t* toc = nullptr;
    std::uint32_t trackCount = 0;
    // 34 bytes each; the last one is the invisible or next writable track.
    std::uint8_t* trackInformation = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t fullTocCount = 0;
    // Format 2 reply: 4-byte header, 11-byte descriptors.
    std::uint8_t* fullToc = nullptr;
    std::uint32_t cdTextPackCount = 0;
    std::uint8_t* cdTextPacks = nullptr;
    const char* discTypeName = nullptr;
    const char* familyName = nullptr;
    std::int32_t discTypeIndex = -1;
    std::int32_t category = -1;
    std::uint8_t erasable = 0;
    std::uint32_t layerCount = 0;
    std::uint64_t* layerSizes = nullptr;
    std::uint64_t readCompatibilityAddress = 0;
    std::uint64_t capacity64 = 0;
    std::uint64_t lastAddress = 0;

    // Bytes held by the three reply buffers whose length neither a count nor a fixed size
    // gives: a reply header may claim more than was read, and a copy must not read past
    // what is there. Whoever stores one of these buffers stores its size.
    std::uint32_t pmaBytes = 0;
    std::uint32_t tocBytes = 0;
    std::uint32_t fullTocBytes = 0;
};

// Frees every buffer and leaves the record empty.
void freeCDInfoRecord(CDInfoRecord& record);

// The reply of READ DISC INFORMATION for an empty single-session CD-R, for a blank CD that
// the drive cannot describe. Replaces (and frees) any disc information the record holds.
void MakeBlankCdDiscInfo(CDInfoRecord& record);
// A format 1 reply naming one session whose first track is 1; same use.
void MakeDefaultSessionInfo(CDInfoRecord& record);

} // namespace orbx
