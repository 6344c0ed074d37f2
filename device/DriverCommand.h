#pragma once
// Every SCSI command of the media drivers runs through ExecuteDriverCommand on the context's
// recorder drive object; the reply stays in its transfer buffer and the sense of a failure in
// its sense buffer until the next command. Diagnostics go to the context's status device as
// message 59 ("plainmessage") with the text under "MESSAGE".
#include <cstdint>

#include "driver/DriverContext.h"

struct SenseInfo;

namespace orbx {
class IStatusDevice;
class IString;
}

namespace driver_command {
constexpr std::int32_t kPlainMessage = 59;
constexpr std::int32_t kHighFrequencyPlainMessage = 67;
constexpr std::int32_t kMessageClass = 19;
constexpr std::int32_t kMessageLevel = 4;
} // namespace driver_command

// direction 0 data in, 1 data out, 2 no data. timeoutSeconds > 0 holds for this one command
// (the opcode's time-out is put back after it); 0 or -1 keeps the opcode's own. With report
// set a failure posts the CDB dump, then "OSError:%d.\n" when the OS error is not 0.
bool ExecuteDriverCommand(DriverContext* context, int cdbLength, const std::uint8_t* cdb,
                          std::uint32_t transferLength, int direction, int timeoutSeconds, bool report);

// The T10 description of the pair, "UNKNOWN" for a pair without one.
const char* AscAscqText(std::int32_t asc, std::int32_t ascq);
// The table is sorted by code without duplicates (checked by the tests).
bool AscTableIsOrdered();

// "SCSI_ERROR from [ha:target]: ..." with the sense dump; the caller releases it.
orbx::IString* FormatScsiError(DriverContext* context);
// The message with text under "MESSAGE" to the context's status device unless it filters the
// id; text is released in every case.
void PostDriverMessage(DriverContext* context, std::int32_t id, orbx::IString* text);
inline void PostPlainMessage(DriverContext* context, orbx::IString* text)
{
    PostDriverMessage(context, driver_command::kPlainMessage, text);
}
// The refusals a step's commands meet from here on are the ones PostDriveRefusal tells.
void ForgetDriveRefusal(DriverContext* context);
// The last command the recorder refused since ForgetDriveRefusal, as message -125 ("Drive
// command %02X_OPCODE%h failed. (KEY: ...)") to device unless it filters it, before the failure
// of the step that sent it; the thread's last error is left to that step. False when no
// command was refused; *sense, when given, gets the refusal's sense (zeros without one).
bool PostDriveRefusal(DriverContext* context, orbx::IStatusDevice* device, std::int32_t context1,
                      std::int32_t context2, SenseInfo* sense = nullptr);
// The last command's error text as a plain message.
inline void PostScsiError(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

std::int32_t GetDriverCommandTimeout(DriverContext* context, int opcode);
// Sets the opcode's time-out on the recorder and the reader; returns the reader's previous
// value (the recorder's when there is no reader).
std::int32_t SetDriverCommandTimeout(DriverContext* context, int opcode, int seconds);

// An entry of WaitAsyncCommand's list; the fourth value is not compared.
struct ExpectedSense {
    std::int32_t key, asc, ascq, unused;
};
// 2 completed, 0 failed with a listed sense, 1 any other failure or time-out. Polls at least
// every 2 ms: between polls it waits for the command's end, at most 2 ms through the library's
// sleep (ScsiBaseDevice::awaitCommand); elapsed seconds are read from the library's clock. A
// command still running after limitSeconds is aborted, and the text naming it and the limit
// goes to the status device.
int WaitAsyncCommand(DriverContext* context, std::int64_t startTimeSeconds, int limitSeconds,
                     const ExpectedSense* list, int count);
// Seconds on the library's clock, the start value WaitAsyncCommand compares with.
std::int64_t DriverClockSeconds();

// A command of the context's drive objects that runs past its time-out is told to the
// context's status device, when one takes plain messages, instead of in a message box.
void RouteTimeoutNotices(DriverContext* context);

// TEST UNIT READY through the recorder, again once a second while the drive says it is
// becoming ready or busy (NOT READY 04/01, 04/04-09), until TEST UNIT READY's time-out has
// passed; a drive that is not ready then gets its report posted.
bool IsDriveReady(DriverContext* context);
// The disc-in-drive message of the last command's sense (driver op 14) to the status device
// unless it filters the code: 0 none, -89 no disc, -90 becoming ready, -91 an error, with
// the key, ASC, ASCQ and "%s: %s" of their names as parameters. Sent for code 0 as well.
void BuildDriveErrorMessage(DriverContext* context);
// Message -91 ("an error") with the sense of the command that failed as those parameters: a
// disc the drive answered for and that could not be read.
void BuildDiscErrorMessage(DriverContext* context, const SenseInfo& sense);
// Driver op 4 until the drive is ready (true); false when the time is used up, when the drive
// reports MEDIUM NOT PRESENT, or when the driver has no such operation. progress gets the
// per cent of the drive's progress indication.
bool WaitDriveBufferEmpty(DriverContext* context, std::uint32_t timeoutMs, int pollCount, WaitProgress progress,
                          void* argument, WaitStatus* status);
// The can-close-tray flag of driver op 16 for the object's drive; false when it cannot say.
bool CanCloseTray(MediaObject* object);
// INQUIRY of 44 bytes into out; a failure posts its report.
bool MMCInquiry(DriverContext* context, std::uint8_t out[44]);

