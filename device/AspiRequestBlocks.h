#pragma once
// Request blocks (SRBs) of the ASPI for Win32 interface, byte-packed with 32-bit pointers as
// the published interface lays them out, and the status and flag values the transport uses.
// The execute block carries 32 sense bytes (96 bytes in all), the size modules are asked to
// fill through SRB_SenseLen.
#include <cstddef>
#include <cstdint>

namespace aspi {

// SRB_Cmd values.
constexpr std::uint8_t kHostAdapterInquiry = 0x00;  // SC_HA_INQUIRY
constexpr std::uint8_t kGetDeviceType = 0x01;       // SC_GET_DEV_TYPE
constexpr std::uint8_t kExecScsiCommand = 0x02;     // SC_EXEC_SCSI_CMD
constexpr std::uint8_t kAbortSrb = 0x03;            // SC_ABORT_SRB
constexpr std::uint8_t kResetDevice = 0x04;         // SC_RESET_DEV
constexpr std::uint8_t kGetSetTimeouts = 0x08;      // SC_GETSET_TIMEOUTS

// SRB_Status values (also what SendASPI32Command returns).
constexpr std::uint8_t kPending = 0x00;
constexpr std::uint8_t kComplete = 0x01;
constexpr std::uint8_t kAborted = 0x02;
constexpr std::uint8_t kError = 0x04;
constexpr std::uint8_t kInvalidHostAdapter = 0x81;
constexpr std::uint8_t kNoDevice = 0x82;
constexpr std::uint8_t kInvalidSrb = 0xE0;
constexpr std::uint8_t kOldManager = 0xE1;
constexpr std::uint8_t kIllegalMode = 0xE2;
constexpr std::uint8_t kNoAspiManagers = 0xE3;
constexpr std::uint8_t kBusy = 0xE5;
constexpr std::uint8_t kBufferTooBig = 0xE6;

// SRB_Flags bits.
constexpr std::uint8_t kDataIn = 0x08;
constexpr std::uint8_t kDataOut = 0x10;  // also: "set" in SC_GETSET_TIMEOUTS
constexpr std::uint8_t kEventNotify = 0x40;

constexpr std::size_t kSenseBytes = 32;
constexpr std::size_t kCdbBytes = 16;
// The host-adapter inquiry block is sent with room to spare, as some modules write past the
// published layout.
constexpr std::size_t kInquiryBlockBytes = 258;

#pragma pack(push, 1)

struct SrbHeader {
    std::uint8_t SRB_Cmd;
    std::uint8_t SRB_Status;
    std::uint8_t SRB_HaId;
    std::uint8_t SRB_Flags;
    std::uint32_t SRB_Hdr_Rsvd;  // the module leaves an operating-system error code here
};

struct SrbHaInquiry {
    SrbHeader header;
    std::uint8_t HA_Count;
    std::uint8_t HA_SCSI_ID;
    std::uint8_t HA_ManagerId[16];
    std::uint8_t HA_Identifier[16];
    std::uint8_t HA_Unique[16];  // byte 3 target count, bytes 4-7 maximum transfer length
    std::uint16_t HA_Rsvd1;
};

struct SrbGetDeviceType {
    SrbHeader header;
    std::uint8_t SRB_Target;
    std::uint8_t SRB_Lun;
    std::uint8_t SRB_DeviceType;
    std::uint8_t SRB_Rsvd1;
};

struct SrbExecScsiCmd {
    SrbHeader header;
    std::uint8_t SRB_Target;
    std::uint8_t SRB_Lun;
    std::uint16_t SRB_Rsvd1;
    std::uint32_t SRB_BufLen;
    std::uint8_t* SRB_BufPointer;
    std::uint8_t SRB_SenseLen;
    std::uint8_t SRB_CDBLen;
    std::uint8_t SRB_HaStat;
    std::uint8_t SRB_TargStat;
    void* SRB_PostProc;  // the completion event with kEventNotify
    void* SRB_Rsvd2;
    std::uint8_t SRB_Rsvd3[16];
    std::uint8_t CDBByte[kCdbBytes];
    std::uint8_t SenseArea[kSenseBytes];
};

struct SrbAbort {
    SrbHeader header;
    void* SRB_ToAbort;
};

struct SrbResetDevice {
    SrbHeader header;
    std::uint8_t SRB_Target;
    std::uint8_t SRB_Lun;
    std::uint8_t SRB_Rsvd1[12];
    std::uint8_t SRB_HaStat;
    std::uint8_t SRB_TargStat;
    void* SRB_PostProc;
    void* SRB_Rsvd2;
    std::uint8_t SRB_Rsvd3[16];
    std::uint8_t CDBByte[kCdbBytes];
};

struct SrbGetSetTimeouts {
    SrbHeader header;
    std::uint8_t SRB_Target;
    std::uint8_t SRB_Lun;
    std::uint32_t SRB_Timeout;  // half seconds
};

#pragma pack(pop)

static_assert(sizeof(SrbHeader) == 8);
static_assert(offsetof(SrbHaInquiry, HA_Identifier) == 26);
static_assert(offsetof(SrbHaInquiry, HA_Unique) == 42);
static_assert(sizeof(SrbHaInquiry) <= kInquiryBlockBytes);
static_assert(offsetof(SrbExecScsiCmd, SRB_BufPointer) == 16);
static_assert(offsetof(SrbExecScsiCmd, SRB_PostProc) == 24);
static_assert(offsetof(SrbExecScsiCmd, CDBByte) == 48);
static_assert(sizeof(SrbExecScsiCmd) == 96);
static_assert(offsetof(SrbGetSetTimeouts, SRB_Timeout) == 10);

} // namespace aspi
