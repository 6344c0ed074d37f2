#pragma once
// Records exchanged with the test-only exports of vor_spti.dll (VorSpti_*). Tests load the
// module with LoadLibrary and include this header for the layouts; all exports are cdecl.
#include <cstdint>

namespace vor_spti {

enum class FaultKind : uint32_t {
  Sense = 1,          // check condition with key/asc/ascq
  NotReadyProgress,   // NOT READY key/asc/ascq with progress, for `count` commands
  Delay,              // complete only once the test clock has moved on by delayMs
  ShortTransfer,      // good status, but only `transferBytes` of data moved
  Refuse,             // ILLEGAL REQUEST, invalid field in CDB
  WriteErrorMidTrack, // a write keeps the blocks before `lbaFirst`, then fails 03/0C/00
  SignalInCall,       // an event-notify request ends inside SendASPI32Command (final
                      // SRB_Status on return) and its event is signalled all the same, as
                      // ASPI for Win32 allows
};

// One injected fault. It matches commands with the opcode (0xFFFF: any) whose block address
// lies in [lbaFirst, lbaLast] (commands without an address always lie in it); the first `skip`
// matches pass untouched, the next `count` take the fault.
struct FaultSpec {
  uint32_t opcode = 0xFFFF;
  int32_t lbaFirst = INT32_MIN;
  int32_t lbaLast = INT32_MAX;
  uint32_t skip = 0;
  uint32_t count = 1;
  FaultKind kind = FaultKind::Sense;
  uint8_t key = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
  uint8_t reserved = 0;
  uint32_t delayMs = 0;
  uint32_t transferBytes = 0;
  uint32_t progressStart = 0;  // NotReadyProgress: first progress value, raised by progressStep
  uint32_t progressStep = 0;
};

constexpr uint32_t kLoggedDataOutLimit = 4096;

// One logged command. Data-out bytes beyond kLoggedDataOutLimit are counted, not kept.
struct LogEntry {
  uint8_t opcode;
  uint8_t cdbLength;
  uint8_t status;  // SCSI status: 0 good, 2 check condition
  uint8_t senseKey;
  uint8_t cdb[16];
  uint8_t asc;
  uint8_t ascq;
  uint8_t reserved[2];
  uint32_t dataOutLength;  // bytes the request carried out
  uint32_t dataOutKept;    // bytes of them kept for VorSpti_GetLogDataOut
  uint32_t transferred;    // bytes moved
};

}  // namespace vor_spti
