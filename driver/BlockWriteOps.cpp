#include "driver/BlockWriteOps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "device/MmcDiscInfo.h"
#include "device/ScsiBaseDevice.h"
#include "device/SectorCodes.h"
#include "device/SenseInfo.h"
#include "driver/DriveTrace.h"
#include "driver/MediaDriver.h"
#include "driver/SectorExpansion.h"
#include "tavu/ByteReader.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace block_write {

const ExpectedSense kShortRetryList[kShortRetryCount] = {
    {2, 0x04, 0x01, 0}, {2, 0x04, 0x04, 0}, {2, 0x04, 0x05, 0}, {2, 0x04, 0x06, 0},
    {2, 0x04, 0x07, 0}, {2, 0x04, 0x08, 0}, {2, 0x04, 0x09, 0}, {5, 0x21, 0x00, 0},
    {5, 0x21, 0x02, 0}, {5, 0x24, 0x00, 0}, {6, 0x28, 0x00, 0},
};

namespace {
constexpr ExpectedSense writeError(std::int32_t ascq) { return {3, 0x0C, ascq, 0}; }
} // namespace

const ExpectedSense kLongRetryList[kLongRetryCount] = {
    kShortRetryList[0], kShortRetryList[1], kShortRetryList[2], kShortRetryList[3], kShortRetryList[4],
    kShortRetryList[5], kShortRetryList[6], kShortRetryList[7], kShortRetryList[8], kShortRetryList[9],
    kShortRetryList[10], writeError(0x00), writeError(0x01), writeError(0x02), writeError(0x03),
    writeError(0x04), writeError(0x05), writeError(0x06), writeError(0x07), writeError(0x08),
    writeError(0x09), writeError(0x0A), writeError(0x0B), writeError(0x0C), writeError(0x0D),
};

} // namespace block_write

namespace {

using namespace block_write;

enum class Command { DriveClass, Write10, WriteAndVerify10 };

constexpr std::uint8_t kWrite10 = 0x2A;
constexpr std::uint8_t kWriteAndVerify10 = 0x2E;
constexpr std::uint8_t kReadBufferCapacity = 0x5C;
constexpr int kDataOut = 1;
constexpr int kDataIn = 0;
constexpr std::size_t kCueEntryBytes = 8;
constexpr std::size_t kSenseBytes = 32;  // the drive object's sense buffer

DriverContext* contextOf(MediaObject* media) { return media ? media->context : nullptr; }

std::uint8_t* transferBuffer(DriverContext* context)
{
    if (context->driver && context->driver->getTransferBuffer)
        return context->driver->getTransferBuffer(context);
    return context->recorder ? context->recorder->getTransferBuffer() : nullptr;
}

double clockSeconds() { return static_cast<double>(tavu::win32::currentTimeMicros()) / 1e6; }
std::int64_t clockMillis() { return tavu::win32::currentTimeMicros() / 1000; }

orbx::IString* makeString(DriverContext* context, const std::string& text)
{
    return context->owner ? context->owner->CreateString(text.c_str(), -1) : nullptr;
}

void postText(DriverContext* context, const std::string& text)
{
    if (context->statusDevice && !context->statusDevice->IsFiltered(driver_command::kPlainMessage))
        PostPlainMessage(context, makeString(context, text));
}

void postScsiError(DriverContext* context)
{
    if (context->statusDevice && !context->statusDevice->IsFiltered(driver_command::kPlainMessage))
        PostPlainMessage(context, FormatScsiError(context));
}

void postSeconds(DriverContext* context, std::int32_t seconds)
{
    orbx::IStatusDevice* device = context->statusDevice;
    if (!device || device->IsFiltered(kWriteTookSecondsMessage))
        return;
    orbx::IProperties* properties = device->CreateProperties();
    if (!properties)
        return;
    properties->SetProperty("%_SECONDS%", static_cast<std::uint32_t>(seconds),
                            static_cast<std::int32_t>(orbx::PropertyType::Int));
    device->Message(1, 2, kWriteTookSecondsMessage, properties);
    properties->Release();
}

// Leading blocks that skipBlocks still owes are dropped: the rest moves to the buffer's start.
void dropSkippedBlocks(DriverContext* context, std::uint8_t* buffer, std::int32_t& lba, std::int32_t& count,
                       std::int32_t blockSize)
{
    if (context->skipBlocks <= 0)
        return;
    const std::int32_t n = std::min(count, context->skipBlocks);
    context->skipBlocks -= n;
    count -= n;
    lba += n;
    if (count > 0)
        std::memmove(buffer, buffer + std::size_t(n) * std::size_t(blockSize),
                     std::size_t(count) * std::size_t(blockSize));
}

// A request no single command can carry would be cut short by the 16-bit count; sectors
// widened past the transfer buffer would overrun it.
bool refuseOversized(DriverContext* context, std::int32_t lba, std::int32_t count, std::uint32_t sectorSize,
                     bool widened)
{
    const bool fits = std::uint32_t(count) <= kMaxBlocksPerCommand &&
                      (!widened || std::uint64_t(count) * sectorSize <= ScsiBaseDevice::kTransferBufferBytes);
    if (fits)
        return false;
    char text[128];
    std::snprintf(text, sizeof text, "Write %d-%d: %d blocks of %u bytes do not fit one command\n", lba,
                  lba + count - 1, count, sectorSize);
    postText(context, text);
    return true;
}

// Starts the command asynchronously; false when it did not start (nothing to wait for then).
bool startWrite(DriverContext* context, Command command, std::int32_t lba, std::int32_t count,
                std::uint32_t sectorSize, std::int32_t lastWrite)
{
    ScsiDevice& recorder = *context->recorder;
    recorder.requestAsync();
    if (command == Command::DriveClass) {
        if (recorder.writeBlocks(static_cast<std::uint32_t>(lba), static_cast<std::uint16_t>(count),
                                 static_cast<std::uint32_t>(lastWrite), static_cast<std::int16_t>(sectorSize)) == 0)
            return true;
        // A class that refuses without a command must not leave the request for the next one.
        recorder.clearAsyncRequest();
        return false;
    }
    std::uint8_t cdb[10] = {command == Command::Write10 ? kWrite10 : kWriteAndVerify10, 0};
    for (int i = 0; i < 4; ++i)
        cdb[2 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(lba) >> (24 - 8 * i));
    cdb[7] = static_cast<std::uint8_t>(count >> 8);
    cdb[8] = static_cast<std::uint8_t>(count);
    return ExecuteDriverCommand(context, 10, cdb, sectorSize * static_cast<std::uint32_t>(count), kDataOut, 0, true);
}

struct Attempts {
    int result = 1;  // WaitAsyncCommand's: 2 done, 0 listed sense, 1 failed
    std::int32_t seconds = 0;
};

// A refusal of the request itself: the drive is not going to take it, however often it is
// sent, unless what it lacked turns up in the meantime.
bool illegalRequest(const SenseInfo& sense) { return sense.key == 5; }

bool noSense(const SenseInfo& sense) { return sense.key == 0 && sense.asc == 0 && sense.ascq == 0; }

Attempts sendUntilDone(DriverContext* context, Command command, std::int32_t lba, std::int32_t count,
                       std::uint32_t sectorSize, std::int32_t lastWrite, const ExpectedSense* list, int listCount)
{
    constexpr std::uint32_t kFirstPauseMs = 2, kLongestPauseMs = 100;
    constexpr int kMostIllegalRequestResends = 3;
    const std::int64_t start = DriverClockSeconds();
    ++context->writeCount;
    Attempts a;
    double now = 0;
    std::uint32_t pauseMs = kFirstPauseMs;
    int illegalRequestResends = 0;
    // The sense of the last listed failure: an attempt given up while it still ran has none.
    std::uint8_t listedSense[kSenseBytes] = {};
    bool haveListedSense = false;
    for (;;) {
        ++context->writeTries;
        const bool started = startWrite(context, command, lba, count, sectorSize, lastWrite);
        a.result = started ? WaitAsyncCommand(context, start, kCommandLimitSeconds, list, listCount) : 1;
        now = clockSeconds();
        if (a.result != 0)
            break;
        SenseInfo sense;
        GetSenseInfo(context, &sense);
        std::memcpy(listedSense, GetSenseData(context), kSenseBytes);
        haveListedSense = true;
        // The drive object has sent it again after each unit attention already, as often as it
        // sends any command: one more is final.
        if (IsResetOrMediumChange(sense)) {
            PostScsiError(context);
            a.result = 1;
            break;
        }
        if (illegalRequest(sense) && ++illegalRequestResends > kMostIllegalRequestResends) {
            PostScsiError(context);
            a.result = 1;
            break;
        }
        // However the time goes, in one attempt or in many, a WRITE has its command's time.
        if (now - static_cast<double>(start) >= kCommandLimitSeconds)
            break;
        // A drive busy with a long operation is given time instead of thousands of commands.
        tavu::win32::sleep(pauseMs);
        pauseMs = std::min(pauseMs * 2, kLongestPauseMs);
    }
    SenseInfo last;
    GetSenseInfo(context, &last);
    if (a.result != 2 && haveListedSense && noSense(last))
        std::memcpy(context->recorder->getSenseBuffer(), listedSense, kSenseBytes);
    a.seconds = static_cast<std::int32_t>(now - static_cast<double>(start) + 0.5);
    DriveTrace("CWWrite %d blocks to %d", count, lba);
    return a;
}

enum class Prepared { Send, NothingLeft, Refused };

// Clears firstWritePending, drops the blocks skipBlocks still owes and widens sectors where
// the state asks; sectorSize is what each block then holds.
Prepared prepare(DriverContext* context, std::int32_t& lba, std::int32_t& count, std::int32_t blockSize,
                 std::uint32_t& sectorSize)
{
    context->firstWritePending = 0;
    std::uint8_t* buffer = transferBuffer(context);
    if (!buffer || count < 0 || blockSize <= 0)
        return Prepared::Refused;
    dropSkippedBlocks(context, buffer, lba, count, blockSize);
    if (count == 0)
        return Prepared::NothingLeft;
    const std::uint32_t size = static_cast<std::uint32_t>(blockSize);
    const std::uint32_t widened = ExpandedSectorSize(context, size);
    if (refuseOversized(context, lba, count, widened, widened != size))
        return Prepared::Refused;
    sectorSize = ExpandSectorsTo2352(context, static_cast<std::uint32_t>(count), size);
    return Prepared::Send;
}

bool writeOnce(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last)
{
    DriverContext* context = contextOf(media);
    if (!context || !context->recorder)
        return false;
    auto at = static_cast<std::int32_t>(lba);
    auto n = static_cast<std::int32_t>(count);
    std::uint32_t sectorSize = 0;
    const Prepared prepared = prepare(context, at, n, static_cast<std::int32_t>(blockSize), sectorSize);
    if (prepared != Prepared::Send)
        return prepared == Prepared::NothingLeft;
    const Attempts a = sendUntilDone(context, Command::DriveClass, at, n, sectorSize, last, nullptr, 0);
    if (a.seconds > kSlowWriteSeconds) {
        postScsiError(context);
        postSeconds(context, a.seconds);
    }
    return a.result == 2;
}

bool writeMMC10(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last,
                const ExpectedSense* list, int listCount)
{
    return WriteBlocks(media, static_cast<std::int32_t>(lba), static_cast<std::int32_t>(count),
                       static_cast<std::int32_t>(blockSize), last, list, listCount, true, false);
}

bool writeDriveClass(MediaObject* media, std::int32_t lba, std::int32_t count, std::int32_t blockSize,
                     std::int32_t last)
{
    return WriteBlocks(media, lba, count, blockSize, last, kShortRetryList, kShortRetryCount, false, false);
}

// The cue-sheet entry of each sector in turn; addresses only grow, so each search starts at
// the entry the previous sector found.
class CueWalker {
public:
    explicit CueWalker(const DriverContext* context)
        : sheet_(context->cueSheet),
          length_(static_cast<std::size_t>(std::clamp<std::int32_t>(context->cueSheetLength, 0, kCueSheetBytes))),
          entry_(sheet_)
    {
    }
    std::uint8_t dataForm(std::int32_t lba)
    {
        if (length_ < kCueEntryBytes)
            return 0;
        const std::size_t from = static_cast<std::size_t>(entry_ - sheet_);
        entry_ = FindTocEntryForLba(entry_, static_cast<std::uint32_t>(length_ - from), lba);
        return entry_[3];
    }

private:
    const std::uint8_t* sheet_;
    std::size_t length_;
    const std::uint8_t* entry_;
};

bool pacedWrite(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last,
                bool askBlocks)
{
    DriverContext* context = contextOf(media);
    if (!context || !context->recorder || blockSize == 0)
        return false;
    std::uint8_t* buffer = transferBuffer(context);
    if (!buffer)
        return false;
    constexpr std::uint32_t kCapacityBytes = 12;
    constexpr std::int64_t kGiveUpMs = 600000;
    constexpr std::int64_t kPartialAfterMs = 250;
    constexpr std::uint32_t kMostFree = 0x20000;
    constexpr std::uint32_t kSingleSpeedBytes = 180224;
    constexpr std::uint32_t kLongestSleepMs = 200;
    auto at = static_cast<std::int32_t>(lba);
    auto n = static_cast<std::int32_t>(count);
    const std::int64_t t0 = clockMillis();
    while (!context->firstWritePending) {
        // The reply lands where the caller's first block lies.
        std::uint8_t kept[kCapacityBytes];
        std::memcpy(kept, buffer, kCapacityBytes);
        const std::uint8_t cdb[10] = {kReadBufferCapacity, std::uint8_t(askBlocks ? 1 : 0), 0, 0, 0, 0, 0, 0,
                                      kCapacityBytes, 0};
        const bool read = ExecuteDriverCommand(context, 10, cdb, kCapacityBytes, kDataIn, 0, true);
        std::uint8_t reply[kCapacityBytes];
        std::memcpy(reply, buffer, kCapacityBytes);
        std::memcpy(buffer, kept, kCapacityBytes);
        if (!read) {
            postScsiError(context);
            return false;
        }
        tavu::ByteReader bytes(reply, kCapacityBytes);
        std::uint32_t free = bytes.u32BEAt(8);
        if (!(bytes.u8At(3) & 1) || !askBlocks)
            free /= blockSize;
        free = std::min(free, kMostFree);
        const std::int64_t elapsed = clockMillis() - t0;
        if (elapsed > kGiveUpMs)
            return false;
        const std::int32_t rest = n - static_cast<std::int32_t>(free);
        if (rest < 1)
            break;
        if (elapsed >= kPartialAfterMs && free > 0) {
            if (!writeDriveClass(media, at, static_cast<std::int32_t>(free), static_cast<std::int32_t>(blockSize), 0))
                return false;
            std::memmove(buffer, buffer + std::size_t(free) * blockSize, std::size_t(rest) * blockSize);
            at += static_cast<std::int32_t>(free);
            n = rest;
            break;
        }
        const std::uint32_t blocksPerSecond = std::max<std::uint32_t>(kSingleSpeedBytes / blockSize, 1);
        tavu::win32::sleep(std::min<std::uint32_t>(static_cast<std::uint32_t>(rest) * 1000 / blocksPerSecond,
                                                   kLongestSleepMs));
    }
    return writeDriveClass(media, at, n, static_cast<std::int32_t>(blockSize), last);
}

} // namespace

bool WriteBlocks(MediaObject* media, std::int32_t lba, std::int32_t count, std::int32_t blockSize,
                 std::int32_t lastWrite, const ExpectedSense* retryList, std::int32_t retryCount, bool useWrite10,
                 bool useWriteAndVerify10)
{
    DriverContext* context = contextOf(media);
    if (!context || !context->recorder)
        return false;
    std::uint32_t sectorSize = 0;
    const Prepared prepared = prepare(context, lba, count, blockSize, sectorSize);
    if (prepared != Prepared::Send)
        return prepared == Prepared::NothingLeft;
    const Command command = useWriteAndVerify10 ? Command::WriteAndVerify10
                            : useWrite10        ? Command::Write10
                                                : Command::DriveClass;
    const Attempts a = sendUntilDone(context, command, lba, count, sectorSize, lastWrite, retryList, retryCount);
    if (a.seconds > kSlowWriteSeconds || a.result != 2) {
        char range[64];
        std::snprintf(range, sizeof range, "Write %d-%d, command %02X\n", lba, lba + count - 1,
                      unsigned(context->recorder->lastOpcode()));
        postText(context, range);
        // A command given up unanswered was named with its time-out; its empty sense says
        // nothing of the drive.
        SenseInfo sense;
        GetSenseInfo(context, &sense);
        if (!(noSense(sense) && context->recorder->lastCommandUnanswered()))
            postScsiError(context);
        postSeconds(context, a.seconds);
    }
    return a.result == 2;
}

void SectorPadding(std::int32_t sectorLayout, std::uint8_t dataForm, std::int32_t* prefix, std::int32_t* suffix)
{
    *prefix = 0;
    *suffix = 0;
    if (sectorLayout < 0 || sectorLayout > 3)
        return;
    const std::int32_t subChannel = (sectorLayout == 1 || sectorLayout == 3) ? 96 : 0;
    switch (dataForm) {
    case 0x00: case 0x11: case 0x13: case 0x21: case 0x23: case 0x31: case 0x33:
        *suffix = subChannel;
        break;
    case 0x01: case 0x14: case 0x24: case 0x34:
        *prefix = 2352;
        *suffix = subChannel;
        break;
    case 0x10: case 0x12:
        *prefix = 16;
        *suffix = 288 + subChannel;
        break;
    case 0x20: case 0x22: case 0x30: case 0x32:
        *prefix = 16;
        *suffix = subChannel;
        break;
    default:
        break;
    }
}

bool WriteDriveClassNoRetry(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize,
                            bool last)
{
    return writeOnce(media, lba, count, blockSize, last);
}

bool WriteDriveClass(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last)
{
    return writeDriveClass(media, static_cast<std::int32_t>(lba), static_cast<std::int32_t>(count),
                           static_cast<std::int32_t>(blockSize), last);
}

bool WriteStrippedPayload(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize,
                          bool last)
{
    DriverContext* context = contextOf(media);
    std::uint8_t* buffer = context ? transferBuffer(context) : nullptr;
    if (!buffer || !context->cueSheetSent || context->writeDataMode != 4)
        return WriteDriveClass(media, lba, count, blockSize, last);
    const auto first = static_cast<std::int32_t>(lba);
    const auto size = static_cast<std::int32_t>(blockSize);
    CueWalker cue(context);
    // Payloads move down to the run area at the buffer's start: a sector's payload never lands
    // after where it lies, so later sectors are still intact when they are reached.
    std::int32_t runStart = first, runLength = 0, runPayload = 0;
    std::size_t runEnd = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(count); ++i) {
        std::int32_t prefix = 0, suffix = 0;
        SectorPadding(context->sectorLayout, cue.dataForm(first + i), &prefix, &suffix);
        const std::int32_t payload = size - prefix - suffix;
        if (payload < 0) {
            postText(context, "Write: sectors of " + std::to_string(size) + " bytes are shorter than their layout\n");
            return false;
        }
        if (runLength > 0 && payload != runPayload) {
            if (runPayload > 0 && !writeDriveClass(media, runStart, runLength, runPayload, 0))
                return false;
            runLength = 0;
            runEnd = 0;
        }
        if (runLength == 0) {
            runStart = first + i;
            runPayload = payload;
        }
        std::memmove(buffer + runEnd, buffer + std::size_t(i) * std::size_t(size) + std::size_t(prefix),
                     std::size_t(payload));
        runEnd += std::size_t(payload);
        ++runLength;
    }
    if (runLength > 0 && runPayload > 0)
        return writeDriveClass(media, runStart, runLength, runPayload, last);
    return true;
}

bool WritePacedBlockUnits(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize,
                          bool last)
{
    return pacedWrite(media, lba, count, blockSize, last, true);
}

bool WritePacedBytes(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last)
{
    return pacedWrite(media, lba, count, blockSize, last, false);
}

bool WriteRawEncoded(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last)
{
    DriverContext* context = contextOf(media);
    std::uint8_t* buffer = context ? transferBuffer(context) : nullptr;
    if (!buffer || !context->cueSheetSent || context->writeDataMode != 2)
        return WriteDriveClass(media, lba, count, blockSize, last);
    const std::uint32_t sectorSize = ExpandSectorsTo2352(context, count, blockSize);
    // The encoders fill a whole raw sector: a smaller block would spill into the next one.
    if (sectorSize < kRawSectorBytes) {
        postText(context, "Write: raw sectors need 2352 bytes, not " + std::to_string(sectorSize) + "\n");
        return false;
    }
    const auto first = static_cast<std::int32_t>(lba);
    CueWalker cue(context);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* sector = buffer + std::size_t(i) * sectorSize;
        const std::int32_t address = first + static_cast<std::int32_t>(i);
        const std::uint8_t form = cue.dataForm(address) >> 4;
        if (form == 0)
            continue;
        WriteSectorHeader(sector, address, form == 3 ? 2 : form);
        if (form == 1)
            EncodeMode1Sector(sector);
        else if (form == 2 && (sector[18] & 0x20))
            EncodeMode2Form2Sector(sector);
        else if (form == 2)
            EncodeMode2Form1Sector(sector);
        ScrambleSector(sector);
    }
    return WriteDriveClass(media, lba, count, sectorSize, last);
}

bool WriteDriveClassMediumRetry(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize,
                                bool last)
{
    return WriteBlocks(media, static_cast<std::int32_t>(lba), static_cast<std::int32_t>(count),
                       static_cast<std::int32_t>(blockSize), last, kLongRetryList, kLongRetryCount, false, false);
}

bool WriteMMC10MediumRetry(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize,
                           bool last)
{
    return writeMMC10(media, lba, count, blockSize, last, kLongRetryList, kLongRetryCount);
}

bool WriteMMC10(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize, bool last)
{
    return writeMMC10(media, lba, count, blockSize, last, kShortRetryList, kShortRetryCount);
}

bool WriteAndVerifyMMC10(MediaObject* media, std::uint32_t lba, std::uint32_t count, std::uint32_t blockSize)
{
    return WriteBlocks(media, static_cast<std::int32_t>(lba), static_cast<std::int32_t>(count),
                       static_cast<std::int32_t>(blockSize), 0, kShortRetryList, kShortRetryCount, false, true);
}
