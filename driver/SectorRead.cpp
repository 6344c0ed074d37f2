// "Read" of the MMC tables: one READ(10) or READ CD for as many sectors as one transfer takes,
// its repeat with the exact transfer length, and sector by sector only when both failed.
#include "driver/ReadMediaOps.h"

#include <algorithm>
#include <cstring>

#include "device/DriverCommand.h"
#include "device/ScsiBaseDevice.h"

namespace {

using namespace sector_type;

constexpr std::uint32_t kRawBytes = 2352;
constexpr int kSectorAttempts = 3;
constexpr std::int32_t kRecoveredError = 1;

// READ CD byte 1: the expected sector type (MMC-6 Table 356), 0 for any.
std::uint8_t expectedSectorType(std::int32_t type)
{
    switch (type) {
    case kAudio: return 0x04;
    case kMode1: return 0x08;
    case kMode2: return 0x0C;
    case kMode2Form1: return 0x10;
    case kMode2Form2: return 0x14;
    default: return 0;
    }
}

// READ CD bytes 9 (low byte) and 10: the fields to return.
std::uint32_t readCdSelection(std::int32_t type, std::uint32_t flags)
{
    switch (type) {
    case kMode2Form1WithSubheader:
    case kMode2Subheader:
        return flags | 0x50;
    case kMode2WithEdc:
        return flags | 0x58;
    case kRaw:
    case -1:
    case -2:
        return flags | 0xF8;
    case kRawQ:
        return flags | 0x2F8;
    case kRawPw:
        return flags | 0x1F8;
    case kRawRw:
        return flags | 0x4F8;
    default:
        // User data alone: the request's bits are not used.
        return 0x10;
    }
}

struct Command {
    std::uint8_t cdb[12] = {};
    int length = 0;
};

Command readCommand(const ReadRequest& request, std::int64_t lba, std::uint32_t n, bool useRead10)
{
    Command c;
    const std::uint32_t address = static_cast<std::uint32_t>(lba);
    auto putAddress = [&](std::uint8_t* at) {
        at[0] = static_cast<std::uint8_t>(address >> 24);
        at[1] = static_cast<std::uint8_t>(address >> 16);
        at[2] = static_cast<std::uint8_t>(address >> 8);
        at[3] = static_cast<std::uint8_t>(address);
    };
    if (request.sectorType == kMode1 && !request.checkSectorType && useRead10) {
        // MMC-6 6.16 READ (10)
        c.length = 10;
        c.cdb[0] = 0x28;
        putAddress(c.cdb + 2);
        c.cdb[7] = static_cast<std::uint8_t>(n >> 8);
        c.cdb[8] = static_cast<std::uint8_t>(n);
        return c;
    }
    // MMC-6 6.19 READ CD
    c.length = 12;
    c.cdb[0] = 0xBE;
    c.cdb[1] = request.checkSectorType ? expectedSectorType(request.sectorType) : 0;
    putAddress(c.cdb + 2);
    c.cdb[6] = static_cast<std::uint8_t>(n >> 16);
    c.cdb[7] = static_cast<std::uint8_t>(n >> 8);
    c.cdb[8] = static_cast<std::uint8_t>(n);
    const std::uint32_t selection = readCdSelection(request.sectorType, request.readCdFlags);
    c.cdb[9] = static_cast<std::uint8_t>(selection);
    c.cdb[10] = static_cast<std::uint8_t>(selection >> 8);
    return c;
}

std::uint32_t transferLimit(MediaObject* object)
{
    const MediaOpTable* table = object->table;
    return table && table->queryMaxTransferLength ? table->queryMaxTransferLength(object)
                                                  : QueryMaxTransferLength(object);
}

std::uint32_t blockingFactor(MediaObject* object)
{
    const MediaOpTable* table = object->table;
    const std::uint32_t bf = table && table->getBlockingFactor ? table->getBlockingFactor(object) : 1;
    return bf ? bf : 1;
}

// The sectors of one command: within the destination, the request and the transfer limit
// (counted at the allocation per sector), then down to a multiple of the blocking factor.
std::uint32_t sectorsPerCommand(MediaObject* object, const ReadRequest& request, bool hasDestination,
                                std::uint32_t destinationSize, std::uint32_t bytesPerSector, std::uint32_t allocation)
{
    if (request.checkSectorType && !hasDestination)
        return 1;
    if (request.count <= 0)
        return 0;
    const std::uint64_t requested = static_cast<std::uint64_t>(request.count) * bytesPerSector;
    const std::uint64_t wanted = hasDestination ? std::min<std::uint64_t>(requested, destinationSize) : requested;
    const std::uint32_t limit = transferLimit(object);
    std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, limit) / bytesPerSector);
    if (std::uint64_t(n) * allocation > limit)
        n = limit / allocation;
    const std::uint32_t bf = blockingFactor(object);
    if (n % bf != 0) {
        n = n / bf * bf;
        if (n == 0)
            n = std::min<std::uint64_t>(bf, wanted / bytesPerSector);
    }
    return n;
}

bool execute(DriverContext* context, const Command& command, std::uint32_t transfer)
{
    return ExecuteDriverCommand(context, command.length, command.cdb, transfer, 0, 0, true);
}

} // namespace

DriverContext* BeginSectorRead(MediaObject* object, const void* destination, const ReadRequest* request,
                               std::uint32_t* bytesRead, std::uint32_t* bytesPerSectorOut,
                               std::uint32_t& bytesPerSector, bool& answer)
{
    answer = false;
    if (bytesRead)
        *bytesRead = 0;
    if (!request)
        return nullptr;
    bytesPerSector = static_cast<std::uint32_t>(ReadCdBytesPerBlock(request));
    if (bytesPerSectorOut)
        *bytesPerSectorOut = bytesPerSector;
    if (!destination && !request->checkSectorType) {
        answer = true;
        return nullptr;
    }
    DriverContext* context = object ? object->context : nullptr;
    return context && context->recorder && bytesPerSector != 0 ? context : nullptr;
}

namespace {

bool readSectors(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
                 std::uint32_t* bytesRead, std::uint32_t* bytesPerSectorOut, bool useRead10)
{
    std::uint32_t bytesPerSector = 0;
    bool answer = false;
    DriverContext* context = BeginSectorRead(object, destination, request, bytesRead, bytesPerSectorOut,
                                             bytesPerSector, answer);
    if (!context)
        return answer;

    std::uint32_t allocation = context->exactReadBufferSize ? bytesPerSector : std::max(bytesPerSector, kRawBytes);
    std::uint32_t n = sectorsPerCommand(object, *request, destination != nullptr, size, bytesPerSector, allocation);
    // Whatever the limits say, a transfer never runs past the drive's transfer buffer.
    n = std::min(n, ScsiBaseDevice::kTransferBufferBytes / allocation);
    if (n == 0)
        return false;

    std::uint8_t* transfer = context->recorder->getTransferBuffer();
    auto* out = static_cast<std::uint8_t*>(destination);
    const Command whole = readCommand(*request, request->lba, n, useRead10);
    bool ok = execute(context, whole, n * allocation);
    if (!ok && !context->exactReadBufferSize) {
        // Drives that refuse a transfer longer than the data: the same command at the exact
        // length, which then holds for every later read of the drive.
        allocation = bytesPerSector;
        ok = execute(context, whole, n * allocation);
        if (ok)
            context->exactReadBufferSize = 1;
    }
    if (ok) {
        if (out)
            std::memcpy(out, transfer, std::size_t(n) * bytesPerSector);
    } else {
        ok = true;
        for (std::uint32_t i = 0; i < n && ok; ++i) {
            const std::int64_t lba = request->lba + i;
            const Command one = readCommand(*request, lba, 1, useRead10);
            bool sector = false;
            for (int attempt = 1; attempt <= kSectorAttempts && !sector; ++attempt) {
                sector = execute(context, one, allocation) || GetSenseKey(context) == kRecoveredError;
                if (!sector && request->errorHandler)
                    sector = request->errorHandler(request, attempt, static_cast<std::uint64_t>(lba), bytesPerSector,
                                                   0, transfer) == 1;
            }
            if (sector && out)
                std::memcpy(out + std::size_t(i) * bytesPerSector, transfer, bytesPerSector);
            ok = sector;
        }
    }
    if (!ok) {
        PostPlainMessage(context, FormatScsiError(context));
        return false;
    }
    if (bytesRead)
        *bytesRead = n * bytesPerSector;
    return true;
}

} // namespace

bool ReadMMC(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
             std::uint32_t* bytesRead, std::uint32_t* bytesPerSector)
{
    return readSectors(object, destination, size, request, bytesRead, bytesPerSector, true);
}

bool ReadMMCReadCDOnly(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
                       std::uint32_t* bytesRead, std::uint32_t* bytesPerSector)
{
    return readSectors(object, destination, size, request, bytesRead, bytesPerSector, false);
}

bool ReadMMCSized(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
                  std::uint32_t* bytesRead, std::uint32_t* bytesPerSector)
{
    return readSectors(object, destination, size, request, bytesRead, bytesPerSector, true);
}

bool ReadMMCReadCDOnlySized(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
                            std::uint32_t* bytesRead, std::uint32_t* bytesPerSector)
{
    return readSectors(object, destination, size, request, bytesRead, bytesPerSector, false);
}
