#pragma once
// "Write": every block the library records passes through one of these. The caller puts
// count x blockSize bytes at the start of the context's transfer buffer and cuts its data into
// requests that fit the buffer and the drive's transfer length; each request becomes one
// write command, started asynchronously and polled, resent while the drive answers with a
// sense of the retry list. The buffer is rearranged in place (leading blocks dropped, sectors
// widened, encoded or compacted); its contents are undefined afterwards. Nothing here reports
// progress or polls for an abort: the caller does both between requests.
#include <cstdint>

#include "device/DriverCommand.h"
#include "driver/DriverContext.h"

namespace block_write {
constexpr int kShortRetryCount = 11;
constexpr int kLongRetryCount = 25;
// NOT READY 04/01, 04/04-09; ILLEGAL REQUEST 21/00, 21/02, 24/00; UNIT ATTENTION 28/00.
extern const ExpectedSense kShortRetryList[kShortRetryCount];
// The short list, then MEDIUM ERROR 0C/00-0D.
extern const ExpectedSense kLongRetryList[kLongRetryCount];

constexpr std::int32_t kWriteTookSecondsMessage = 45;  // "%_SECONDS%"
// An attempt still running this long after the first one has failed, and no attempt starts
// after it: the whole write of a request has the time of one command.
constexpr int kCommandLimitSeconds = 150;
constexpr int kSlowWriteSeconds = 3;        // slower writes are reported even when they succeed
constexpr std::uint32_t kMaxBlocksPerCommand = 0xFFFF;  // the commands' 16-bit count
} // namespace block_write

// The shared loop: drops the leading blocks that skipBlocks still asks for, widens 2048-byte
// blocks where the write state wants raw sectors, then sends one WRITE AND VERIFY(10)
// (useWriteAndVerify10), WRITE(10) (useWrite10) or drive-class write for the rest, again while
// it fails with a listed sense and less than 150 s have passed. A write that took more than
// 3 s or failed posts the range, the drive's error and the seconds. True when the drive took
// every block (and when skipBlocks took them all). A request that no single command can carry
// (more than 65,535 blocks, or sectors that widened would not fit the transfer buffer) is
// refused before anything is sent.
bool WriteBlocks(MediaObject* media, std::int32_t lba, std::int32_t count, std::int32_t blockSize,
                 std::int32_t lastWrite, const ExpectedSense* retryList, std::int32_t retryCount, bool useWrite10,
                 bool useWriteAndVerify10);

// The bytes before and after the cue-sheet payload inside one caller sector of sectorLayout
// (0 to 3; 1 and 3 carry 96 bytes of sub-channel). 0 and 0 for other layouts and forms.
void SectorPadding(std::int32_t sectorLayout, std::uint8_t dataForm, std::int32_t* prefix, std::int32_t* suffix);

// The "Write" implementations, by their position in the drive database's list.
// 0: the drive-class write, sent once whatever the drive answers.
bool WriteDriveClassNoRetry(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);
// 1: the drive-class write with the short retry list.
bool WriteDriveClass(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);
// 2: in a session-at-once write that strips sectors (cue sheet sent, write data mode 4), only
// the payload that each sector's cue-sheet entry names, one write per run of equal payload;
// sectors the drive generates itself are not sent. Otherwise as 1.
bool WriteStrippedPayload(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);
// 3 and 4: wait until the drive's buffer has room (READ BUFFER CAPACITY in blocks, or in
// bytes), sleeping at most 200 ms at a time; after 250 ms the part that fits goes first.
bool WritePacedBlockUnits(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);
bool WritePacedBytes(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);
// 5: in a raw session-at-once write (cue sheet sent, write data mode 2), completes each data
// sector by its cue-sheet entry (sync, header, EDC/ECC, scrambling); audio stays as it is.
// Otherwise as 1.
bool WriteRawEncoded(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);
// 6: the drive-class write with the long retry list.
bool WriteDriveClassMediumRetry(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize,
                                bool last);
// 7: WRITE(10) with the long retry list.
bool WriteMMC10MediumRetry(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);
// 8: WRITE(10) with the short retry list.
bool WriteMMC10(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last);

// "WriteAndVerify" of the random-access tables: WRITE AND VERIFY(10) with the short list.
bool WriteAndVerifyMMC10(MediaObject*, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize);
