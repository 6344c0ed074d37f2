// The block transfers of an area: writes, verifies and writes-with-verify cut into chunks on
// blocking-factor boundaries, with the uncovered blocks of a chunk read from the disc first,
// and reads straight into the caller's memory.
#include "disc/CRAArea.h"

#include "driver/DriverContext.h"
#include "driver/ReadRequest.h"

#include <cstring>

namespace orbx {

namespace {

constexpr std::int32_t kWriteFailed = -25;
constexpr std::int32_t kReadFailed = -73;
constexpr std::int32_t kWriteAndVerifyFailed = -74;
constexpr std::int32_t kVerifyFailed = -75;
constexpr std::int32_t kWriteContext = 1;
constexpr std::int32_t kReadContext = 23;
constexpr std::uint32_t kKindWrite = 1, kKindRead = 2, kKindVerify = 4, kKindWriteAndVerify = 8;

// User data of Mode 1 sectors, the only layout an area holds.
ReadRequest userDataRequest(std::uint64_t first, std::uint64_t count)
{
    ReadRequest request;
    request.lba = static_cast<std::int64_t>(first);
    request.count = static_cast<std::int64_t>(count);
    request.sectorType = sector_type::kMode1;
    request.readCdFlags = read_cd::kUserData;
    return request;
}

bool writeKind(std::uint32_t kind) { return kind == kKindWrite || kind == kKindWriteAndVerify; }

// The table's "Write" without its more-data flag: an area's chunks stand alone.
bool writeChunk(MediaObject* object, std::uint32_t address, std::uint32_t blocks, std::uint32_t blockSize)
{
    return object->table->write(object, address, blocks, blockSize, false);
}

} // namespace

void CRAArea::setCurrentOperation(std::uint32_t kind)
{
    if (caps_.flushAfterWriteBeforeRead && writeKind(currentOperation_) && kind != currentOperation_) {
        MediaOpTable* t = table();
        if (t && t->flushRaTrack)
            t->flushRaTrack(mediaObject());
    }
    currentOperation_ = kind;
}

bool CRAArea::Write(std::uint64_t start, const void* data, std::uint64_t count)
{
    Locked lock(guard_);
    MediaOpTable* t = table();
    if (!transferBlocks(start, data, count, t && t->write ? writeChunk : nullptr, kKindWrite, kWriteFailed))
        return false;
    extendRecordedEnd(start, count);
    return true;
}

bool CRAArea::Verify(std::uint64_t start, const void* data, std::uint64_t count)
{
    Locked lock(guard_);
    MediaOpTable* t = table();
    return transferBlocks(start, data, count, t ? t->verify : nullptr, kKindVerify, kVerifyFailed);
}

bool CRAArea::WriteAndVerify(std::uint64_t start, const void* data, std::uint64_t count)
{
    Locked lock(guard_);
    MediaOpTable* t = table();
    if (!transferBlocks(start, data, count, t ? t->writeAndVerify : nullptr, kKindWriteAndVerify,
                        kWriteAndVerifyFailed))
        return false;
    extendRecordedEnd(start, count);
    return true;
}

// Chunk by chunk: A the chunk's first block, P the caller's next block, E the aligned end.
// The pre-read covers what the disc can give of a partly supplied chunk; past the readable
// end the chunk is zeros, unless a background format has not reached it (then the drive is
// asked for the whole chunk).
bool CRAArea::transferBlocks(std::uint64_t start, const void* data, std::uint64_t count, BlockOperation operation,
                             std::uint32_t kind, std::int32_t failureCode)
{
    const std::uint64_t g = GetBlockingFactor();
    std::uint32_t blockSize = static_cast<std::uint32_t>(GetRABlockSize());
    DriverContext* c = context();
    MediaObject* object = mediaObject();
    if (!operation || !object || g == 0 || blockSize == 0 || blocksPerTransfer_ == 0 || !c->driver->getTransferBuffer) {
        reportFailure(failureCode, kWriteContext, false);
        return false;
    }
    const auto* source = static_cast<const std::uint8_t*>(data);
    std::uint64_t a = start - start % g;
    const std::uint64_t e = a + ((start % g) + count + g - 1) / g * g;
    const std::uint64_t requestedEnd = start + count;
    std::uint64_t p = start;
    std::uint64_t n = count;
    while (a < e) {
        std::uint8_t* buffer = c->driver->getTransferBuffer(c);
        if (!buffer) {
            reportFailure(failureCode, kWriteContext, false);
            return false;
        }
        std::uint8_t* position = buffer;
        std::uint64_t t = blocksPerTransfer_;
        if (a + t > e)
            t = e - a;
        if (a < p || a + t > requestedEnd) {
            const std::uint64_t readable = GetRecordedEnd();
            std::uint64_t r = 0;
            if (a + t <= readable)
                r = t;
            else if (readable > a)
                r = readable - a;
            else if (IsFormatIncomplete())
                r = t;
            if (r > 0) {
                setCurrentOperation(kKindRead);
                const ReadRequest request = userDataRequest(a, r);
                std::uint32_t bytesRead = 0;
                MediaOpTable* table = object->table;
                if (!table->read ||
                    !table->read(object, buffer, static_cast<std::uint32_t>(r * blockSize), &request, &bytesRead,
                                 &blockSize)) {
                    reportFailure(failureCode, kWriteContext);
                    return false;
                }
            }
            std::memset(buffer + r * blockSize, 0, static_cast<std::size_t>((t - r) * blockSize));
            position = buffer + (p - a) * blockSize;
        }
        setCurrentOperation(kind);
        std::uint64_t supplied = a + t - p;
        if (supplied > n)
            supplied = n;
        if (supplied) {
            std::memcpy(position, source, static_cast<std::size_t>(supplied * blockSize));
            source += supplied * blockSize;
        }
        p += supplied;
        n -= supplied;
        if (!operation(object, static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(t), blockSize)) {
            reportFailure(failureCode, kWriteContext);
            return false;
        }
        a += t;
    }
    return true;
}

void CRAArea::extendRecordedEnd(std::uint64_t start, std::uint64_t count)
{
    const std::uint64_t readable = GetRecordedEnd();
    const auto d = static_cast<std::int64_t>(start + count - readable);
    if (d <= 0)
        return;
    const auto g = static_cast<std::int64_t>(GetBlockingFactor());
    const std::int64_t r = g > 0 ? (d + g - 1) / g * g : d;
    if (trackState_.flags[track_flag::kFormatIncomplete] && writtenEnd_ > static_cast<std::uint64_t>(trackState_.used))
        writtenEnd_ += static_cast<std::uint64_t>(r);
    trackState_.used += r;
}

bool CRAArea::Read(std::uint64_t start, void* data, std::uint64_t count)
{
    Locked lock(guard_);
    setCurrentOperation(kKindRead);
    ReadRequest request = userDataRequest(start, 0);
    if (count == 0)
        return true;
    MediaObject* object = mediaObject();
    if (!object || !object->table->read || GetRABlockSize() == 0) {
        reportFailure(kReadFailed, kReadContext, false);
        return false;
    }
    auto* target = static_cast<std::uint8_t*>(data);
    std::uint64_t remaining = count;
    while (remaining) {
        const std::uint64_t most = maxTransferLength();
        std::uint32_t blockSize = static_cast<std::uint32_t>(GetRABlockSize());
        std::uint64_t n = remaining * blockSize <= most ? remaining : most / blockSize;
        if (n == 0)
            n = 1;
        request.count = static_cast<std::int64_t>(n);
        std::uint32_t bytesRead = 0;
        if (!object->table->read(object, target, static_cast<std::uint32_t>(n * blockSize), &request, &bytesRead,
                                 &blockSize)) {
            reportFailure(kReadFailed, kReadContext);
            return false;
        }
        target += n * GetRABlockSize();
        request.lba += static_cast<std::int64_t>(n);
        remaining -= n;
    }
    return true;
}

} // namespace orbx
