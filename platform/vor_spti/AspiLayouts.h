#pragma once
// Request blocks of the ASPI for Win32 interface, laid out as the published interface lays
// them out (byte packing, 32-bit pointers). The sense area is 32 bytes, the size the callers
// of this module allocate (a 96-byte execute block).
#include <cstddef>
#include <cstdint>

namespace vor_spti {

enum class AspiCommand : uint8_t {
  HostAdapterInquiry = 0x00,  // SC_HA_INQUIRY
  GetDeviceType = 0x01,       // SC_GET_DEV_TYPE
  ExecScsiCommand = 0x02,     // SC_EXEC_SCSI_CMD
  AbortSrb = 0x03,            // SC_ABORT_SRB
  ResetDevice = 0x04,         // SC_RESET_DEV
  GetSetTimeouts = 0x08,      // SC_GETSET_TIMEOUTS
};

// SRB_Status values.
namespace aspi_status {
constexpr uint8_t Pending = 0x00;
constexpr uint8_t Complete = 0x01;
constexpr uint8_t Aborted = 0x02;
constexpr uint8_t AbortFailed = 0x03;
constexpr uint8_t Error = 0x04;
constexpr uint8_t InvalidCommand = 0x80;
constexpr uint8_t InvalidHostAdapter = 0x81;
constexpr uint8_t NoDevice = 0x82;
constexpr uint8_t InvalidSrb = 0xE0;
constexpr uint8_t Busy = 0xE5;
constexpr uint8_t BufferTooBig = 0xE6;
}  // namespace aspi_status

// SRB_Flags bits.
namespace aspi_flags {
constexpr uint8_t Posting = 0x01;
constexpr uint8_t DataIn = 0x08;
constexpr uint8_t DataOut = 0x10;
constexpr uint8_t EventNotify = 0x40;
}  // namespace aspi_flags

constexpr uint8_t kAspiSupportReady = 0x01;
constexpr size_t kSrbSenseBytes = 32;
constexpr size_t kSrbCdbBytes = 16;
constexpr uint8_t kDeviceTypeCdrom = 0x05;

#pragma pack(push, 1)

struct SrbHeader {
  uint8_t SRB_Cmd;
  uint8_t SRB_Status;
  uint8_t SRB_HaId;
  uint8_t SRB_Flags;
  uint32_t SRB_Hdr_Rsvd;
};

struct SrbHaInquiry {
  SrbHeader header;
  uint8_t HA_Count;
  uint8_t HA_SCSI_ID;
  uint8_t HA_ManagerId[16];
  uint8_t HA_Identifier[16];
  uint8_t HA_Unique[16];
  uint16_t HA_Rsvd1;
};

struct SrbGetDeviceType {
  SrbHeader header;
  uint8_t SRB_Target;
  uint8_t SRB_Lun;
  uint8_t SRB_DeviceType;
  uint8_t SRB_Rsvd1;
};

struct SrbExecScsiCmd {
  SrbHeader header;
  uint8_t SRB_Target;
  uint8_t SRB_Lun;
  uint16_t SRB_Rsvd1;
  uint32_t SRB_BufLen;
  uint8_t* SRB_BufPointer;
  uint8_t SRB_SenseLen;
  uint8_t SRB_CDBLen;
  uint8_t SRB_HaStat;
  uint8_t SRB_TargStat;
  void* SRB_PostProc;
  void* SRB_Rsvd2;
  uint8_t SRB_Rsvd3[16];
  uint8_t CDBByte[kSrbCdbBytes];
  uint8_t SenseArea[kSrbSenseBytes];
};

struct SrbAbort {
  SrbHeader header;
  void* SRB_ToAbort;
};

struct SrbResetDevice {
  SrbHeader header;
  uint8_t SRB_Target;
  uint8_t SRB_Lun;
  uint8_t SRB_Rsvd1[12];
  uint8_t SRB_HaStat;
  uint8_t SRB_TargStat;
  void* SRB_PostProc;
  void* SRB_Rsvd2;
  uint8_t SRB_Rsvd3[16];
  uint8_t CDBByte[kSrbCdbBytes];
};

struct SrbGetSetTimeouts {
  SrbHeader header;
  uint8_t SRB_Target;
  uint8_t SRB_Lun;
  uint32_t SRB_Timeout;  // half seconds
};

#pragma pack(pop)

static_assert(sizeof(SrbHeader) == 8);
static_assert(sizeof(SrbHaInquiry) == 60);
static_assert(offsetof(SrbHaInquiry, HA_Identifier) == 26);
static_assert(offsetof(SrbHaInquiry, HA_Unique) == 42);
static_assert(sizeof(SrbGetDeviceType) == 12);
static_assert(offsetof(SrbExecScsiCmd, SRB_BufPointer) == 16);
static_assert(offsetof(SrbExecScsiCmd, SRB_PostProc) == 24);
static_assert(offsetof(SrbExecScsiCmd, CDBByte) == 48);
static_assert(sizeof(SrbExecScsiCmd) == 96);
static_assert(offsetof(SrbGetSetTimeouts, SRB_Timeout) == 10);

}  // namespace vor_spti
