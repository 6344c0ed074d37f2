#include "device/MmcDiscInfo.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Win32.h"
#include "device/DriverCommand.h"
#include "device/ScsiBaseDevice.h"
#include "device/SenseInfo.h"
#include "tavu/ByteReader.h"

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kDiscInformationBytes = 34;
constexpr int kTrackInformationBytes = 34;
constexpr int kTrackInformationExBytes = 40;
constexpr int kBdDiscInformationBytes = 64;
constexpr std::uint32_t kMaxReplyBytes = 0xFFFF;  // the allocation length fields are 16 bits

std::uint8_t* reply(DriverContext* context) { return context->recorder->getTransferBuffer(); }

std::uint8_t* copyReply(DriverContext* context, std::uint32_t length)
{
    auto* copy = new std::uint8_t[length ? length : 1];
    std::memcpy(copy, reply(context), length);
    return copy;
}

void putBE16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void putBE32(std::uint8_t* at, std::uint32_t value)
{
    putBE16(at, value >> 16);
    putBE16(at + 2, value);
}

void reportFailure(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

bool execIn(DriverContext* context, int cdbLength, const std::uint8_t* cdb, std::uint32_t length,
            int timeoutSeconds = 0)
{
    return ExecuteDriverCommand(context, cdbLength, cdb, length, 0, timeoutSeconds, true);
}

// Steps of the TOC reader on the debugger output, for field diagnostics of odd drives.
void debugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugTrace(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OutputDebugStringA(text);
}

void postDump(DriverContext* context, const std::uint8_t* data, std::uint32_t length, std::uint32_t perLine)
{
    PostDriverMessage(context, driver_command::kHighFrequencyPlainMessage, FormatHexDump(context, data, length, perLine));
}

} // namespace

void FreeReply(std::uint8_t* data) { delete[] data; }

bool MMCTocPmaAtip(DriverContext* context, int format, int descriptorSize, std::uint8_t** data, int* count)
{
    debugTrace("MMCTocPmaAtip 1 - nFormat  nDescSize nDescriptors: %d # %d # %d \n", format, descriptorSize,
               count ? *count : 0);
    *data = nullptr;
    *count = 0;
    if (descriptorSize <= 0)
        return false;
    debugTrace("MMCTocPmaAtip 1a - nInitialBufferSize: %d\n", kHeaderBytes);
    std::uint8_t cdb[10] = {0x43};
    cdb[1] = (format == 2 || format == 3 || format == 4) ? 0x02 : 0;
    cdb[2] = static_cast<std::uint8_t>(format);
    cdb[6] = (format == 0 || format == 2) ? 1 : 0;
    putBE16(cdb + 7, kHeaderBytes);
    for (int i = 0; i < 10; ++i)
        debugTrace("MMCTocPmaAtip 2 - cmd1 [%d]: %d\n", i, static_cast<std::int8_t>(cdb[i]));
    if (!execIn(context, 10, cdb, kHeaderBytes)) {
        debugTrace("MMCTocPmaAtip 11\n");
        reportFailure(context);
        return false;
    }
    std::uint8_t header[kHeaderBytes];
    std::memcpy(header, reply(context), kHeaderBytes);
    for (int i = 0; i < kHeaderBytes; ++i)
        debugTrace("MMCTocPmaAtip 3 - data [%d]: %u\n", i, header[i]);
    tavu::ByteReader bytes(header, sizeof header);
    const std::uint32_t headerLength = bytes.u16BEAt(0);
    debugTrace("MMCTocPmaAtip 4 - header length: %d\n", static_cast<int>(headerLength));
    if (headerLength == 0) {
        debugTrace("MMCTocPmaAtip 10\n");
        reportFailure(context);
        return false;
    }
    // A length of 1 announces less than the header's own two bytes: no descriptors.
    const std::uint32_t payload = headerLength >= 2 ? headerLength - 2 : 0;
    const std::uint32_t n = payload / static_cast<std::uint32_t>(descriptorSize);
    const std::uint32_t total = n * static_cast<std::uint32_t>(descriptorSize) + kHeaderBytes;
    debugTrace("MMCTocPmaAtip 5 - descriptors: %d\n", static_cast<int>(n));
    debugTrace("MMCTocPmaAtip 6 - rest: %d\n", static_cast<int>(payload % descriptorSize));
    debugTrace("MMCTocPmaAtip 6 - nLength2: %d\n", static_cast<int>(total));
    if (total > kHeaderBytes) {
        debugTrace("MMCTocPmaAtip 7\n");
        putBE16(cdb + 7, total);
        for (int i = 0; i < 10; ++i)
            debugTrace("MMCTocPmaAtip 8 - cmd2 [%d]: %d\n", i, static_cast<std::int8_t>(cdb[i]));
        debugTrace("MMCTocPmaAtip 8\n");
        if (!execIn(context, 10, cdb, total)) {
            debugTrace("MMCTocPmaAtip 10\n");
            reportFailure(context);
            return false;
        }
    }
    debugTrace("MMCTocPmaAtip 9 - nInitialBufferSize: %d\n", static_cast<int>(total));
    *data = copyReply(context, total);
    *count = static_cast<int>(n);
    postDump(context, cdb, 10, 10);
    postDump(context, *data, kHeaderBytes, kHeaderBytes);
    postDump(context, *data + kHeaderBytes, total - kHeaderBytes, static_cast<std::uint32_t>(descriptorSize));
    return true;
}

bool MMCReadToc(DriverContext* context, std::uint8_t** data, int* count)
{
    if (MMCTocPmaAtip(context, 0, 8, data, count))
        return true;
    reportFailure(context);
    return false;
}

bool MMCReadFullToc(DriverContext* context, std::uint8_t** data, int* count)
{
    if (MMCTocPmaAtip(context, 2, 11, data, count))
        return true;
    reportFailure(context);
    return false;
}

bool MMCReadPma(DriverContext* context, std::uint8_t** data, int* count)
{
    if (MMCTocPmaAtip(context, 3, 11, data, count))
        return true;
    reportFailure(context);
    return false;
}

bool MMCReadCDText(DriverContext* context, std::uint8_t** packs, int* count)
{
    constexpr int kPackBytes = 18;
    *packs = nullptr;
    debugTrace("MMCReadCDText 1 - nCount: %d\n", *count);
    std::uint8_t* whole = nullptr;
    int n = 0;
    if (!MMCTocPmaAtip(context, 5, kPackBytes, &whole, &n)) {
        debugTrace("MMCReadCDText 5\n");
        reportFailure(context);
        *count = 0;
        return false;
    }
    debugTrace("MMCReadCDText 2 - nCount: %d\n", n);
    *count = n;
    if (n <= 0) {
        debugTrace("MMCReadCDText 4\n");
        FreeReply(whole);
        *count = 0;
        return false;
    }
    debugTrace("MMCReadCDText 3\n");
    *packs = new std::uint8_t[static_cast<size_t>(n) * kPackBytes];
    std::memcpy(*packs, whole + kHeaderBytes, static_cast<size_t>(n) * kPackBytes);
    FreeReply(whole);
    return true;
}

bool MMCReadSessionInfo(DriverContext* context, std::uint8_t** data)
{
    constexpr std::uint32_t kBytes = 12;
    *data = nullptr;
    std::uint8_t cdb[10] = {0x43, 0, 1};
    putBE16(cdb + 7, kBytes);
    if (!execIn(context, 10, cdb, kBytes)) {
        reportFailure(context);
        return false;
    }
    *data = copyReply(context, kBytes);
    return true;
}

bool MMCReadDiscInformation(DriverContext* context, std::uint8_t** data, bool clearHighBytes, bool reportFailureToo)
{
    *data = nullptr;
    std::uint8_t cdb[10] = {0x51};
    putBE16(cdb + 7, kDiscInformationBytes);
    if (!ExecuteDriverCommand(context, 10, cdb, kDiscInformationBytes, 0, 0, reportFailureToo)) {
        if (reportFailureToo)
            reportFailure(context);
        return false;
    }
    *data = copyReply(context, kDiscInformationBytes);
    (*data)[32] = 0;
    if (clearHighBytes)
        (*data)[9] = (*data)[10] = (*data)[11] = 0;
    return true;
}

namespace {

bool readTrackInformation(DriverContext* context, std::uint32_t address, int addressType, std::uint8_t* out,
                          std::uint32_t length)
{
    std::memset(out, 0, length);
    std::uint8_t cdb[10] = {0x52, static_cast<std::uint8_t>(addressType & 1)};
    putBE32(cdb + 2, address);
    putBE16(cdb + 7, length);
    if (!execIn(context, 10, cdb, length)) {
        reportFailure(context);
        return false;
    }
    tavu::ByteReader bytes(reply(context), length);
    const std::uint32_t own = std::min<std::uint32_t>(bytes.u16BEAt(0) + 2u, length);
    std::memcpy(out, reply(context), own);
    return true;
}

} // namespace

bool MMCReadTrackInformation(DriverContext* context, std::uint32_t address, int addressType, std::uint8_t out[34])
{
    return readTrackInformation(context, address, addressType, out, kTrackInformationBytes);
}

bool MMCReadTrackInformationEx(DriverContext* context, std::uint32_t address, int addressType,
                               std::uint8_t out[40])
{
    std::memset(out, 0, kTrackInformationExBytes);
    if (!readTrackInformation(context, address, addressType, out, kTrackInformationBytes)) {
        reportFailure(context);
        return false;
    }
    tavu::ByteReader bytes(out, kTrackInformationBytes);
    if (bytes.u16BEAt(0) + 2u >= static_cast<std::uint32_t>(kTrackInformationExBytes)) {
        if (!readTrackInformation(context, address, addressType, out, kTrackInformationExBytes))
            std::memset(out, 0, kTrackInformationExBytes);
    }
    return true;
}

bool MMCReadCapacity(DriverContext* context, std::uint32_t* lastLba)
{
    const std::uint8_t cdb[10] = {0x25};
    if (!execIn(context, 10, cdb, 8))
        return false;
    tavu::ByteReader bytes(reply(context), 8);
    *lastLba = bytes.u32BEAt(0);
    return true;
}

bool MMCReadDiscStructure(DriverContext* context, int mediaType, int format, int layer, std::uint32_t address,
                          int agid, std::uint8_t** data, int minimumLength, int timeoutSeconds)
{
    *data = nullptr;
    std::uint8_t cdb[12] = {0xAD, static_cast<std::uint8_t>(mediaType & 0x0F)};
    putBE32(cdb + 2, address);
    cdb[6] = static_cast<std::uint8_t>(layer);
    cdb[7] = static_cast<std::uint8_t>(format);
    putBE16(cdb + 8, kHeaderBytes);
    cdb[10] = static_cast<std::uint8_t>(agid << 6);
    if (!execIn(context, 12, cdb, kHeaderBytes, timeoutSeconds)) {
        reportFailure(context);
        return false;
    }
    tavu::ByteReader bytes(reply(context), kHeaderBytes);
    const std::uint32_t length = bytes.u16BEAt(0) + 2u;
    if (static_cast<int>(length) < minimumLength || length > kMaxReplyBytes)
        return false;
    putBE16(cdb + 8, length);
    if (!execIn(context, 12, cdb, length)) {
        reportFailure(context);
        return false;
    }
    *data = copyReply(context, length);
    return true;
}

bool MMCReadDVDStructure(DriverContext* context, int format, int layer, std::uint32_t address, int agid,
                         std::uint8_t** data, int minimumLength, int timeoutSeconds)
{
    return MMCReadDiscStructure(context, 0, format, layer, address, agid, data, minimumLength, timeoutSeconds);
}

bool MMCReadBDStructure(DriverContext* context, std::uint8_t** data, int length)
{
    *data = nullptr;
    if (length < 2 || static_cast<std::uint32_t>(length) > kMaxReplyBytes)
        return false;
    std::uint8_t cdb[12] = {0xAD, 0x01};
    putBE16(cdb + 8, static_cast<std::uint32_t>(length));
    if (!execIn(context, 12, cdb, static_cast<std::uint32_t>(length))) {
        reportFailure(context);
        return false;
    }
    tavu::ByteReader bytes(reply(context), static_cast<size_t>(length));
    if (bytes.u16BEAt(0) + 2 != length)
        return false;
    *data = copyReply(context, static_cast<std::uint32_t>(length));
    return true;
}

bool MMCReadBDDiscInformation(DriverContext* context, std::uint8_t** data, int timeoutSeconds)
{
    *data = nullptr;
    std::uint8_t cdb[12] = {0xAD, 0x01};
    putBE16(cdb + 8, kBdDiscInformationBytes);
    if (!execIn(context, 12, cdb, kBdDiscInformationBytes, timeoutSeconds)) {
        reportFailure(context);
        return false;
    }
    tavu::ByteReader bytes(reply(context), kBdDiscInformationBytes);
    const std::uint32_t kept = std::min<std::uint32_t>(bytes.u16BEAt(0), kBdDiscInformationBytes);
    *data = new std::uint8_t[kBdDiscInformationBytes]();
    std::memcpy(*data, reply(context), kept);
    return true;
}

bool MMCSendDiscStructure(DriverContext* context, int format, const std::uint8_t* data)
{
    const std::uint32_t length = (static_cast<std::uint32_t>(data[0]) << 8 | data[1]) + 2u;
    if (length > ScsiBaseDevice::kTransferBufferBytes)
        return false;
    std::uint8_t cdb[12] = {0xBF};
    cdb[7] = static_cast<std::uint8_t>(format);
    putBE16(cdb + 8, length);
    std::memcpy(reply(context), data, length);
    if (!ExecuteDriverCommand(context, 12, cdb, length, 1, 0, true)) {
        reportFailure(context);
        return false;
    }
    return true;
}

const std::uint8_t* FindTocEntryForLba(const std::uint8_t* descriptors, std::uint32_t length, int lba)
{
    constexpr std::uint32_t kDescriptorBytes = 8;
    const std::uint8_t* found = descriptors;
    if (length < kDescriptorBytes)
        return found;
    tavu::ByteReader bytes(descriptors, length);
    for (std::uint32_t at = 0; at + kDescriptorBytes <= length; at += kDescriptorBytes) {
        const int start = (bytes.u8At(at + 5) * 60 + bytes.u8At(at + 6) - 2) * 75 + bytes.u8At(at + 7);
        if (start > lba)
            break;
        found = descriptors + at;
    }
    return found;
}
