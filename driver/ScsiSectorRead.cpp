// "Read" of the SCSI-2 reader table: the reader drive class reads, with a wait for the drive
// before each try, and Mode 2 sectors are told apart by their sub-headers and EDC.
#include "driver/ReadMediaOps.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "orbx/IProperties.h"
#include "device/DriverCommand.h"
#include "device/ScsiBaseDevice.h"
#include "device/SectorCodes.h"
#include "drives/ScsiCDRom.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

using namespace sector_type;

constexpr std::uint32_t kRawBytes = 2352;
constexpr std::uint16_t kMode2Bytes = 2336;
constexpr std::uint16_t kUserBytes = 2048;
constexpr std::uint32_t kReadyWaitMs = 600;
constexpr std::uint32_t kRetryPeriodMs = 1000;
constexpr int kSectorAttempts = 3;
constexpr std::uint8_t kForm2 = 0x20, kDataBit = 0x08;
constexpr int kMaxSubheaderBitErrors = 3;
// The CD-DA read commands tried in order when neither the drive class nor the drive
// properties name one.
constexpr std::uint8_t kCddaProbeOrder[] = {0x40, 0x08, 0x28, 0xD4, 0xD8, 0xD4, 0x28, 0xBE};

ScsiCDRom* readerOf(DriverContext* context) { return context ? context->reader : nullptr; }

std::uint32_t le32(const std::uint8_t* at)
{
    std::uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

bool subheadersAgree(const std::uint8_t* sector)
{
    return CountDifferingBits(le32(sector), le32(sector + 4)) <= kMaxSubheaderBitErrors;
}

std::int16_t blockSizeFor(const ReadRequest& request)
{
    const bool user = request.readCdFlags & read_cd::kUserData;
    switch (request.sectorType) {
    case kMode2:
    case kMode2Form1WithSubheader:
    case kMode2Form2:
    case kMode2WithEdc:
    case kMode2Subheader:
        return user ? kMode2Bytes : 0;
    case kRaw:
    case kAudio:
        return static_cast<std::int16_t>(kRawBytes);
    case kRawQ:
    case kRawPw:
    case kRawRw:
        return 0;
    default:
        return user ? kUserBytes : 0;
    }
}

std::uint16_t count16(std::int64_t count) { return static_cast<std::uint16_t>(count); }

// The drive class's CD-DA command: the configured one, the property's, or the first that
// reads one block at lba.
bool ensureCddaCommand(DriverContext* context, ScsiCDRom& reader, std::uint32_t lba)
{
    if (reader.getCddaOpcode() != 0)
        return true;
    std::int32_t configured = 0;
    if (context->properties && context->properties->GetIntA("CDDACommand", &configured)) {
        reader.setCddaOpcode(static_cast<std::uint8_t>(configured));
        return true;
    }
    for (std::uint8_t opcode : kCddaProbeOrder) {
        if (!reader.setBlockSize(static_cast<std::int16_t>(kRawBytes), 0))
            return false;
        reader.setCddaOpcode(opcode);
        std::uint32_t one = 1;
        if (reader.readCddaBlocks(lba, &one))
            return true;
    }
    reader.setCddaOpcode(0);
    return false;
}

// Mode 2 sectors read at 2336 bytes, checked and packed at bytesPerSector into the start of
// the transfer buffer.
bool readMode2WithSubheader(DriverContext* context, ScsiCDRom& reader, const ReadRequest& request)
{
    const std::uint32_t bytesPerSector = static_cast<std::uint32_t>(ReadCdBytesPerBlock(&request));
    // A sector's output comes from its own 2336 bytes.
    if (bytesPerSector > kMode2Bytes)
        return false;
    const std::uint16_t n = count16(request.count);
    if (reader.readBlocks(static_cast<std::uint32_t>(request.lba), n, kMode2Bytes) != 0)
        return false;
    std::uint8_t* buffer = context->recorder->getTransferBuffer();
    const bool wantForm2 = request.sectorType == kMode2Form2;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* sector = buffer + std::size_t(i) * kMode2Bytes;
        std::uint8_t* output = buffer + std::size_t(i) * bytesPerSector;
        if (!subheadersAgree(sector))
            return false;
        const bool form2 = (sector[2] & kForm2) != 0;
        if (form2 != wantForm2) {
            if (request.checkSectorType)
                return false;
            std::memset(output, 0, bytesPerSector);
        } else {
            std::memmove(output, sector, bytesPerSector);
        }
    }
    return true;
}

} // namespace

std::int32_t CountDifferingBits(std::uint32_t a, std::uint32_t b) { return std::popcount(a ^ b); }

bool WaitReaderReady(DriverContext* context, std::uint32_t timeoutMs)
{
    ScsiCDRom* reader = context ? context->reader : nullptr;
    if (!reader)
        return false;
    std::uint32_t slept = 0;
    auto sleepUntil = [&](std::uint32_t at) {
        if (at > slept) {
            tavu::win32::sleep(at - slept);
            slept = at;
        }
    };
    for (int i = 0; i < 4; ++i) {
        // At once, at once again, then after a quarter and after a half of the time.
        const int quarters = i < 2 ? 0 : i - 1;
        sleepUntil(static_cast<std::uint32_t>(quarters * timeoutMs * 0.25));
        if (reader->testUnitReady() == 0)
            return true;
    }
    sleepUntil(static_cast<std::uint32_t>(3 * timeoutMs * 0.25));
    return false;
}

std::int32_t ClassifyMode2Sectors(DriverContext* context, const ReadRequest* request)
{
    ScsiCDRom* reader = readerOf(context);
    if (!reader || !request || !context->recorder || request->count <= 0)
        return 0;
    if (!reader->setBlockSize(kMode2Bytes, 0))
        return 0;
    std::uint8_t* buffer = context->recorder->getTransferBuffer();
    std::int32_t kind = -1;
    for (std::int64_t i = 0; i < request->count; ++i) {
        const std::uint32_t lba = static_cast<std::uint32_t>(request->lba + i);
        if (reader->readBlocks(lba, 1, kMode2Bytes) != 0 || !subheadersAgree(buffer))
            return 0;
        const bool form2 = (buffer[2] & kForm2) != 0;
        if (kind < 0) {
            kind = form2 ? 3 : (buffer[2] & kDataBit) ? 2 : 0;
            if (kind == 0)
                return 0;
        } else if ((kind == 2 && form2) || (kind == 3 && !form2)) {
            kind = 1;
        }
        if (form2 || kind != 2)
            continue;
        // Form 1 with data: the EDC that the 2336-byte read delivered must be the EDC of the
        // sub-header and the 2048 bytes that a plain read gives.
        std::uint8_t sector[kRawBytes] = {};
        std::memcpy(sector + 16, buffer, 8);
        std::uint8_t deliveredEdc[4];
        std::memcpy(deliveredEdc, buffer + 8 + kUserBytes, 4);
        const bool read = reader->setBlockSize(kUserBytes, 0) && reader->readBlocks(lba, 1, kUserBytes) == 0;
        if (read) {
            std::memcpy(sector + 24, buffer, kUserBytes);
            EncodeMode2Form1Sector(sector);
        }
        const bool restored = reader->setBlockSize(kMode2Bytes, 0);
        if (!read || !restored || std::memcmp(sector + 2072, deliveredEdc, 4) != 0)
            return 0;
    }
    return kind;
}

bool ReadThroughReaderClass(DriverContext* context, const ReadRequest* request)
{
    ScsiCDRom* reader = readerOf(context);
    if (!reader || !request || !context->recorder)
        return false;
    const std::int16_t blockSize = blockSizeFor(*request);
    if (!reader->setBlockSize(blockSize, 0))
        return false;
    const std::uint32_t lba = static_cast<std::uint32_t>(request->lba);
    const std::uint16_t n = count16(request->count);
    const auto size = static_cast<std::uint16_t>(blockSize);
    switch (request->sectorType) {
    case kAudio:
        if (!ensureCddaCommand(context, *reader, lba))
            return false;
        return reader->readCdda(lba, n, 0) == 0;
    case kMode2Form1WithSubheader:
    case kMode2Form2:
        return readMode2WithSubheader(context, *reader, *request);
    case kMode2Form1: {
        if (request->checkSectorType) {
            if (ClassifyMode2Sectors(context, request) != 2 || !reader->setBlockSize(blockSize, 0))
                return false;
            return reader->readBlocks(lba, n, size) == 0;
        }
        if (reader->readBlocks(lba, n, size) == 0)
            return true;
        // A Form 2 track read as Form 1 data: zeros, as the drive cannot give Form 1 data.
        if (ClassifyMode2Sectors(context, request) != 3)
            return false;
        const std::uint32_t bytesPerSector = static_cast<std::uint32_t>(ReadCdBytesPerBlock(request));
        std::memset(context->recorder->getTransferBuffer(), 0, std::size_t(n) * bytesPerSector);
        return true;
    }
    default:
        return reader->readBlocks(lba, n, size) == 0;
    }
}

bool ReadScsi(MediaObject* object, void* destination, std::uint32_t size, const ReadRequest* request,
              std::uint32_t* bytesRead, std::uint32_t* bytesPerSectorOut)
{
    std::uint32_t bytesPerSector = 0;
    bool answer = false;
    DriverContext* context = BeginSectorRead(object, destination, request, bytesRead, bytesPerSectorOut,
                                             bytesPerSector, answer);
    if (!context)
        return answer;

    const std::uint32_t allocation = std::max(bytesPerSector, kRawBytes);
    std::uint32_t n = 1;
    if (!(request->checkSectorType && !destination)) {
        if (request->count <= 0)
            return false;
        const std::uint64_t requested = static_cast<std::uint64_t>(request->count) * bytesPerSector;
        const std::uint64_t wanted = destination ? std::min<std::uint64_t>(requested, size) : requested;
        const std::uint32_t limit = object->table && object->table->queryMaxTransferLength
                                        ? object->table->queryMaxTransferLength(object)
                                        : QueryMaxTransferLength(object);
        n = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, limit) / bytesPerSector);
        if (std::uint64_t(n) * allocation > limit)
            n = limit / allocation;
    }
    n = std::min({n, ScsiBaseDevice::kTransferBufferBytes / allocation, std::uint32_t(0xFFFF)});
    if (n == 0)
        return false;

    std::uint8_t* transfer = context->recorder->getTransferBuffer();
    auto* out = static_cast<std::uint8_t*>(destination);
    ReadRequest part = *request;
    part.count = n;
    bool ok = WaitReaderReady(context, kReadyWaitMs) && ReadThroughReaderClass(context, &part);
    if (ok) {
        if (out)
            std::memcpy(out, transfer, std::size_t(n) * bytesPerSector);
    } else {
        ok = true;
        part.count = 1;
        for (std::uint32_t i = 0; i < n && ok; ++i) {
            part.lba = request->lba + i;
            bool sector = false;
            for (int attempt = 1; attempt <= kSectorAttempts && !sector; ++attempt) {
                if (WaitReaderReady(context, kReadyWaitMs)) {
                    const std::int64_t started = tavu::win32::currentTimeMicros();
                    sector = ReadThroughReaderClass(context, &part);
                    if (!sector) {
                        const std::int64_t tookMs = std::max<std::int64_t>(0, (tavu::win32::currentTimeMicros() - started) / 1000);
                        if (tookMs < kRetryPeriodMs)
                            tavu::win32::sleep(static_cast<std::uint32_t>(kRetryPeriodMs - tookMs));
                    }
                }
                if (!sector && request->errorHandler)
                    sector = request->errorHandler(request, attempt, static_cast<std::uint64_t>(part.lba),
                                                   bytesPerSector, 0, transfer) == 1;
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
