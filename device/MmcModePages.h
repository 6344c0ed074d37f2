#pragma once
// Mode pages (MMC / SPC MODE SENSE(10) and MODE SELECT(10)): the capabilities page 0x2A and
// the write parameters page 0x05, the write parameters of a write, and the probe of the write
// types a drive accepts. The MMC functions send their commands themselves; the page readers
// and writers go through driver operations 5 "ModeSense" and 6 "ModeSelect" of the context's
// record, which the drive database may replace per drive. Copies are new[] blocks freed with
// FreeReply (MmcDiscInfo.h).
#include <cstdint>

#include "driver/DriverContext.h"

struct WriteOptions;

namespace mode_page {
constexpr int kWriteParameters = 0x05;
constexpr int kCapabilities = 0x2A;
// The bits of the supported-write-modes mask.
constexpr std::uint32_t kTrackAtOnce = 0x1000;
constexpr std::uint32_t kSessionAtOnce = 0x2000;
constexpr std::uint32_t kRawBlockType1 = 0x4000;
constexpr std::uint32_t kRawBlockType3 = 0x8000;
constexpr std::int32_t kModeSelectFailed = -50;
constexpr std::int32_t kModeSenseFailed = -51;
constexpr std::int32_t kSetSpeedFailed = -53;
} // namespace mode_page

// A message without parameters to the context's status device, unless it filters the id.
void PostDriverStatusMessage(DriverContext* context, std::int32_t context1, std::int32_t context2, std::int32_t id);

// MODE SENSE(10) of one page: the 8-byte header, then the mode data (mode data length + 2,
// at most maxPageLength + 8). Refused with block descriptors, it is asked without (DBD); a
// UNIT ATTENTION on the header read does not stop it. maxPageLength -1: the whole page;
// subpage -1: 0.
bool MMCModeSense10(DriverContext* context, int pageCode, int maxPageLength, int subpage, std::uint8_t** data,
                    std::uint32_t* length);
// The same in one read of at most 7168 bytes.
bool MMCModeSense10Once(DriverContext* context, int pageCode, int maxPageLength, int subpage, std::uint8_t** data,
                        std::uint32_t* length);
// The first page with the code in mode data, sized from byte 1 (from bytes 2-3 with SPF) and
// cut at the smaller of length and mode data length + 2. The subpage is not compared. No
// match posts the dump of the mode data.
bool FindModePage(DriverContext* context, const std::uint8_t* modeData, std::uint32_t length, int pageCode,
                  int subpage, const std::uint8_t** page, std::uint32_t* pageSize);
// Mode data from MODE SENSE made ready to go back with MODE SELECT: the medium type (header
// byte 2) cleared unless flags bit 0 is set, and the page's PS bit cleared. Null when the
// page is not there.
std::uint8_t* FindModePageNoPS(DriverContext* context, int pageCode, int subpage, std::uint8_t* modeData,
                               std::uint32_t length, std::uint32_t flags);

// Page 0x2A through "ModeSense": a zero-filled copy of max(page size, 33) bytes whose byte 1
// is its own size - 2, so that the fields a short page lacks read as 0.
bool GetModePage2A(DriverContext* context, std::uint8_t** page, int maxPageLength);
bool GetCapabilitiesPage(DriverContext* context, std::uint8_t** page);
bool GetModePage2AShort(DriverContext* context, std::uint8_t** page);
// The short page 0x2A read once per context; a failed read is not tried again.
bool GetCachedCapabilitiesPage(DriverContext* context, std::uint8_t** page);
// Page 0x05 through "ModeSense": a zero-filled copy of max(page size, 56) bytes.
bool GetWriteParametersPage(DriverContext* context, std::uint8_t** page);
// The caller's page 0x05 over the drive's current one, written with "ModeSelect".
bool SetWriteParametersPage(DriverContext* context, const std::uint8_t* page);

// Clears the parameters of a page 0x05 copy (at least 56 bytes) after its 2-byte header: its
// page length - 2 bytes, never fewer than 0 or more than 54, whatever length byte the drive
// sent. Returns the bytes cleared.
std::uint32_t ClearWriteParametersPage(std::uint8_t* page);

// The write parameters and speed of a write. lowestEndLba: the end of the last session of the
// disc being written (low 32 bits), the least end address the speed setting uses.
bool SetupWriteParameters(MediaObject* object, std::uint32_t lowestEndLba, const WriteOptions* options, bool setBufe,
                          bool resetPage, bool streamingSpeed, bool performanceSpeed);
// Whether the drive takes page 0x05 with this combination (MODE SELECT of the whole mode data).
bool MMCTestWriteParameters(DriverContext* context, int writeType, int multiSession, int trackMode,
                            int dataBlockType);
// The mask of the write modes the drive takes, probed once per context (a mask of 0 again).
std::uint32_t GetSupportedWriteModes(DriverContext* context);
