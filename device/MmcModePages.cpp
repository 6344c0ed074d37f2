#include "device/MmcModePages.h"

#include <algorithm>
#include <cstring>

#include "orbx/IStatusDevice.h"
#include "device/DriverCommand.h"
#include "orbx/IModePage.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcSpeeds.h"
#include "device/ScsiBaseDevice.h"
#include "device/SpeedFactor.h"
#include "orbx/WriteOptions.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 8;
constexpr std::uint32_t kOnceLimit = 7168;
constexpr std::uint32_t kMinCapabilitiesCopy = 33;
constexpr std::uint32_t kMinWriteParametersCopy = 56;
constexpr std::uint32_t kMaxClearedParameters = 54;
constexpr int kShortCapabilities = 22;
constexpr std::int32_t kUnitAttention = 6;
constexpr int kMaximumSpeedFactor = 99;
constexpr std::uint16_t kAudioPause = 150;

std::uint8_t* transfer(DriverContext* context) { return context->recorder->getTransferBuffer(); }

void putBE16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void reportFailure(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

void postDump(DriverContext* context, const std::uint8_t* data, std::uint32_t length)
{
    PostPlainMessage(context, FormatHexDump(context, data, length, 8));
}

std::uint8_t* copyOf(const std::uint8_t* data, std::uint32_t length)
{
    auto* copy = new std::uint8_t[length ? length : 1];
    std::memcpy(copy, data, length);
    return copy;
}

bool readMode(DriverContext* context, std::uint8_t* cdb, std::uint32_t length)
{
    putBE16(cdb + 7, length);
    return ExecuteDriverCommand(context, 10, cdb, length, 0, 0, true);
}

// A page through driver operation 5 as a zero-filled copy of at least minimum bytes.
bool pageCopy(DriverContext* context, int pageCode, int maxPageLength, std::uint32_t minimum, std::uint8_t** page,
              std::uint32_t* size)
{
    *page = nullptr;
    if (!context || !context->driver || !context->driver->modeSense)
        return false;
    orbx::IModePage* mode = context->driver->modeSense(context, pageCode, maxPageLength, -1);
    if (!mode)
        return false;
    const std::uint32_t length = mode->GetLength();
    *size = std::max(length, minimum);
    *page = new std::uint8_t[*size]();
    std::memcpy(*page, mode->GetData(), length);
    mode->Release();
    return true;
}

} // namespace

void PostDriverStatusMessage(DriverContext* context, std::int32_t context1, std::int32_t context2, std::int32_t id)
{
    orbx::IStatusDevice* device = context ? context->statusDevice : nullptr;
    if (device && !device->IsFiltered(id))
        device->Message(context1, context2, id, nullptr);
}

bool MMCModeSense10(DriverContext* context, int pageCode, int maxPageLength, int subpage, std::uint8_t** data,
                    std::uint32_t* length)
{
    *data = nullptr;
    *length = 0;
    if (!context || !context->recorder)
        return false;
    std::uint8_t cdb[10] = {0x5A, 0, static_cast<std::uint8_t>(pageCode),
                            static_cast<std::uint8_t>(subpage == -1 ? 0 : subpage)};
    if (!readMode(context, cdb, kHeaderBytes)) {
        cdb[1] = 0x08;  // without block descriptors
        if (!readMode(context, cdb, kHeaderBytes)) {
            postDump(context, transfer(context), kHeaderBytes);
            reportFailure(context);
            // The drive reports a changed medium or reset: the next read is answered.
            if (GetSenseKey(context) != kUnitAttention)
                return false;
        }
    }
    tavu::ByteReader header(transfer(context), kHeaderBytes);
    std::uint32_t total = header.u16BEAt(0) + 2u;
    // The limit is one of page bytes: block descriptors before the page do not take from it.
    const std::uint32_t limit = static_cast<std::uint32_t>(maxPageLength) + kHeaderBytes + header.u16BEAt(6);
    if (maxPageLength != -1 && limit < total)
        total = limit;
    if (!readMode(context, cdb, total)) {
        postDump(context, transfer(context), total);
        reportFailure(context);
        return false;
    }
    *data = copyOf(transfer(context), total);
    *length = total;
    return true;
}

bool MMCModeSense10Once(DriverContext* context, int pageCode, int maxPageLength, int subpage, std::uint8_t** data,
                        std::uint32_t* length)
{
    *data = nullptr;
    *length = 0;
    if (!context || !context->recorder)
        return false;
    std::uint32_t allocation = kOnceLimit;
    if (maxPageLength != -1 && static_cast<std::uint32_t>(maxPageLength) + kHeaderBytes < kOnceLimit)
        allocation = static_cast<std::uint32_t>(maxPageLength) + kHeaderBytes;
    std::uint8_t cdb[10] = {0x5A, 0, static_cast<std::uint8_t>(pageCode),
                            static_cast<std::uint8_t>(subpage == -1 ? 0 : subpage)};
    bool read = readMode(context, cdb, allocation);
    if (!read) {
        cdb[1] = 0x08;
        read = readMode(context, cdb, allocation);
    }
    tavu::ByteReader header(transfer(context), kHeaderBytes);
    std::uint32_t modeDataLength = header.u16BEAt(0);
    // Block descriptors that pushed part of the page past the allocation: once more with room
    // for them, so that the limit stays one of page bytes.
    const std::uint32_t descriptors = header.u16BEAt(6);
    if (read && modeDataLength <= kOnceLimit && maxPageLength != -1 && descriptors != 0 &&
        modeDataLength + 2 > allocation && allocation < kOnceLimit) {
        allocation = std::min(allocation + descriptors, kOnceLimit);
        read = readMode(context, cdb, allocation);
        modeDataLength = header.u16BEAt(0);
    }
    if (!read || modeDataLength > kOnceLimit) {
        postDump(context, transfer(context), kHeaderBytes);
        reportFailure(context);
        return false;
    }
    const std::uint32_t total = std::min(modeDataLength + 2, allocation);
    *data = copyOf(transfer(context), total);
    *length = total;
    return true;
}

bool FindModePage(DriverContext* context, const std::uint8_t* modeData, std::uint32_t length, int pageCode,
                  int /*subpage*/, const std::uint8_t** page, std::uint32_t* pageSize)
{
    *page = nullptr;
    *pageSize = 0;
    tavu::ByteReader header(modeData, length);
    const std::uint32_t end = std::min<std::uint32_t>(length, header.u16BEAt(0) + 2u);
    const std::uint32_t first = kHeaderBytes + header.u16BEAt(6);
    if (header.ok()) {
        tavu::ByteReader bytes(modeData, end);
        for (std::uint32_t at = first; at < end;) {
            const std::uint8_t code = bytes.u8At(at);
            std::uint32_t size = (code & 0x40) ? bytes.u16BEAt(at + 2) + 4u : bytes.u8At(at + 1) + 2u;
            // A size field cut off by the end counts as running to the end.
            if (!bytes.ok() || size > end - at)
                size = end - at;
            if (static_cast<int>(code & 0x3F) == pageCode) {
                *page = modeData + at;
                *pageSize = size;
                return true;
            }
            at += size;
        }
    }
    postDump(context, modeData, std::min(end, length));
    return false;
}

std::uint8_t* FindModePageNoPS(DriverContext* context, int pageCode, int subpage, std::uint8_t* modeData,
                               std::uint32_t length, std::uint32_t flags)
{
    if (!(flags & 1) && length > 2)
        modeData[2] = 0;
    const std::uint8_t* found = nullptr;
    std::uint32_t size = 0;
    if (!FindModePage(context, modeData, length, pageCode, subpage, &found, &size))
        return nullptr;
    auto* page = modeData + (found - modeData);
    page[0] &= 0x7F;
    return page;
}

bool GetModePage2A(DriverContext* context, std::uint8_t** page, int maxPageLength)
{
    std::uint32_t size = 0;
    if (!pageCopy(context, mode_page::kCapabilities, maxPageLength, kMinCapabilitiesCopy, page, &size))
        return false;
    (*page)[1] = static_cast<std::uint8_t>(size - 2);
    return true;
}

bool GetCapabilitiesPage(DriverContext* context, std::uint8_t** page) { return GetModePage2A(context, page, -1); }

bool GetModePage2AShort(DriverContext* context, std::uint8_t** page)
{
    return GetModePage2A(context, page, kShortCapabilities);
}

bool GetCachedCapabilitiesPage(DriverContext* context, std::uint8_t** page)
{
    *page = nullptr;
    if (!context)
        return false;
    if (!context->capabilitiesPageLoaded) {
        context->capabilitiesPageLoaded = 1;
        std::uint8_t* read = nullptr;
        if (GetModePage2A(context, &read, kShortCapabilities))
            context->capabilitiesPage = read;
    }
    if (!context->capabilitiesPage)
        return false;
    *page = copyOf(context->capabilitiesPage, context->capabilitiesPage[1] + 2u);
    return true;
}

bool GetWriteParametersPage(DriverContext* context, std::uint8_t** page)
{
    std::uint32_t size = 0;
    return pageCopy(context, mode_page::kWriteParameters, -1, kMinWriteParametersCopy, page, &size);
}

bool SetWriteParametersPage(DriverContext* context, const std::uint8_t* page)
{
    if (!context || !context->driver || !context->driver->modeSense || !context->driver->modeSelect || !page)
        return false;
    orbx::IModePage* mode = context->driver->modeSense(context, mode_page::kWriteParameters, -1, -1);
    if (!mode)
        return false;
    std::memcpy(mode->GetData(), page, mode->GetLength());
    const bool written = context->driver->modeSelect(context, mode);
    mode->Release();
    return written;
}

std::uint32_t ClearWriteParametersPage(std::uint8_t* page)
{
    const int parameters = static_cast<int>(page[1]) - 2;
    const auto cleared = static_cast<std::uint32_t>(std::clamp(parameters, 0, static_cast<int>(kMaxClearedParameters)));
    std::memset(page + 2, 0, cleared);
    return cleared;
}

bool SetupWriteParameters(MediaObject* object, std::uint32_t lowestEndLba, const WriteOptions* options, bool setBufe,
                          bool resetPage, bool streamingSpeed, bool performanceSpeed)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    context->writeDataMode = 0;
    if (!options)
        return false;
    int factor = options->speedFactor;
    if (factor == 0)
        factor = static_cast<int>(orbx::KBpsToSpeedFactor(options->speedKBs, GetMediaDiscTypeIndex(object)));

    bool speedSet = false;
    if (streamingSpeed)
        speedSet = MMCSetSpeed(object, options, lowestEndLba, kSpeedModeCapabilities) || speedSet;
    if (performanceSpeed)
        speedSet = MMCSetSpeed(object, options, lowestEndLba, kSpeedModePerformance) || speedSet;
    if (!speedSet && (!context->recorder ||
                      !context->recorder->setSpeed(static_cast<std::uint32_t>(factor ? factor : kMaximumSpeedFactor)))) {
        reportFailure(context);
        if (!MMCSetSpeed(object, options, lowestEndLba, kSpeedModePerformance)) {
            PostDriverStatusMessage(context, 1, 1, mode_page::kSetSpeedFailed);
            return false;
        }
    }

    std::uint8_t* page = nullptr;
    if (!GetWriteParametersPage(context, &page))
        return false;
    if (resetPage) {
        const std::uint8_t bufe = page[2] & 0x40;
        ClearWriteParametersPage(page);
        page[2] = bufe | 0x01;  // track-at-once
        putBE16(page + 14, kAudioPause);
    }
    std::uint8_t* capabilities = nullptr;
    if (setBufe && GetModePage2A(context, &capabilities, kShortCapabilities)) {
        if (capabilities[4] & 0x80) {
            if (options->underrunProtectionOff)
                page[2] &= ~0x40;
            else
                page[2] |= 0x40;
        }
        FreeReply(capabilities);
    }
    page[2] = static_cast<std::uint8_t>((page[2] & ~0x10) | (options->simulate ? 0x10 : 0));
    const bool written = SetWriteParametersPage(context, page);
    FreeReply(page);
    if (!written)
        return false;
    // Read back so that the drive has settled the new parameters before the write starts.
    std::uint8_t* check = nullptr;
    if (GetWriteParametersPage(context, &check))
        FreeReply(check);
    return true;
}

bool MMCTestWriteParameters(DriverContext* context, int writeType, int multiSession, int trackMode,
                            int dataBlockType)
{
    std::uint8_t* modeData = nullptr;
    std::uint32_t length = 0;
    if (!MMCModeSense10(context, mode_page::kWriteParameters, -1, 0, &modeData, &length))
        return false;
    const std::uint8_t* found = nullptr;
    std::uint32_t size = 0;
    bool accepted = false;
    ForgetDriveRefusal(context);
    if (FindModePage(context, modeData, length, mode_page::kWriteParameters, 0, &found, &size) && size >= 5 &&
        length <= ScsiBaseDevice::kTransferBufferBytes) {
        std::uint8_t* page = modeData + (found - modeData);
        page[0] = mode_page::kWriteParameters;
        // Test write and LS_V cleared; BUFE stays as the drive reported it.
        page[2] = static_cast<std::uint8_t>((page[2] & 0xC0) | (writeType & 0x0F));
        page[3] = static_cast<std::uint8_t>((multiSession << 6) | (trackMode & 0x0F));
        page[4] = static_cast<std::uint8_t>((page[4] & 0xF0) | (dataBlockType & 0x0F));
        // The mode data length is reserved in a parameter list (a strict drive refuses it).
        modeData[0] = 0;
        modeData[1] = 0;
        modeData[2] = 0;
        std::uint8_t cdb[10] = {0x55, 0x10};
        putBE16(cdb + 7, length);
        std::memcpy(transfer(context), modeData, length);
        accepted = ExecuteDriverCommand(context, 10, cdb, length, 1, 0, true) || GetSenseKey(context) == kUnitAttention;
        if (!accepted) {
            // The refused command and its sense, which the step's own message does not name.
            PostDriveRefusal(context, context->statusDevice, 1, 1);
            PostDriverStatusMessage(context, 1, 1, mode_page::kModeSelectFailed);
        }
    }
    FreeReply(modeData);
    return accepted;
}

std::uint32_t GetSupportedWriteModes(DriverContext* context)
{
    if (!context)
        return 0;
    if (context->supportedWriteModes)
        return context->supportedWriteModes;
    constexpr int kSingleSession = 0, kDataTrack = 4;
    std::uint32_t mask = 0;
    if (MMCTestWriteParameters(context, 1, kSingleSession, kDataTrack, 8))
        mask |= mode_page::kTrackAtOnce;
    if (MMCTestWriteParameters(context, 2, kSingleSession, kDataTrack, 8))
        mask |= mode_page::kSessionAtOnce;
    if (MMCTestWriteParameters(context, 3, kSingleSession, kDataTrack, 1)) {
        mask |= mode_page::kRawBlockType1;
        if (MMCTestWriteParameters(context, 3, kSingleSession, kDataTrack, 3))
            mask |= mode_page::kRawBlockType3;
    }
    context->supportedWriteModes = mask;
    return mask;
}
