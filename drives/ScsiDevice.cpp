#include "drives/ScsiDevice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/Win32.h"
#include "device/AspiRequestBlocks.h"
#include "device/IdentifyDriveClass.h"
#include "device/SectorCodes.h"
#include "device/SenseInfo.h"
#include "driver/DriveTrace.h"
#include "drives/EpstAdapterQuirk.h"
#include "drives/MessageFormat.h"
#include "drives/MsfAddress.h"
#include "drives/ProfileFile.h"
#include "drives/TrackList.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint16_t kNotSupported = 65535;
constexpr std::uint32_t kBlankPollMs = 10000;
constexpr std::uint32_t kDiscInformationBytes = 34;

// Zero-terminated speed lists: index 0 empty, 1, 2, 4, the even ones 8 to 80, and the default.
struct SpeedLists {
    std::array<std::array<std::uint32_t, 48>, 82> lists{};
    SpeedLists()
    {
        lists[1] = {1};
        lists[2] = {1, 2};
        lists[4] = {1, 2, 4};
        for (int n = 8; n <= 80; n += 2) {
            std::size_t at = 0;
            for (std::uint32_t f : {1u, 2u, 4u, 6u})
                lists[n][at++] = f;
            for (int f = 8; f <= n; f += 2)
                lists[n][at++] = static_cast<std::uint32_t>(f);
        }
        lists[81] = {1, 2, 4, 6};
    }
};
const SpeedLists& speedLists()
{
    static const SpeedLists lists;
    return lists;
}

void putBe32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}
std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}
void putLe32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
void putLe16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

std::int32_t SpeedFactorToCode(std::int32_t factor)
{
    if (factor == -1 || factor == 65535)
        return -1;
    if (factor == 0 || factor == 99)
        return 99;
    if (factor == 1)
        return 0;
    if (factor == 2)
        return 1;
    if (factor == 6)
        return 6;
    if (factor >= 8 && factor <= 80 && factor % 2 == 0)
        return factor;
    return 2;
}

std::int32_t NormalizeSpeedFactor(std::int32_t code)
{
    if (code == -1 || code == 65535)
        return -1;
    if (code == 0 || code == 1)
        return 2;
    if (code == 2)
        return 4;
    if (code >= 8 && code <= 80 && code % 2 == 0)
        return code;
    if (code == 99)
        return 99;
    return 6;
}

const std::uint32_t* WriteSpeedListFor(std::int32_t n)
{
    const auto& lists = speedLists().lists;
    if (n == 0 || n == 1 || n == 2 || n == 4 || (n >= 8 && n <= 80 && n % 2 == 0))
        return lists[static_cast<std::size_t>(n)].data();
    return lists[81].data();
}

ScsiDevice::ScsiDevice(ScsiManager* manager) : ScsiCdDevice(manager) { attached_ = false; }

ScsiDevice::~ScsiDevice() { setTransferLength(0); }

template <typename... Arguments>
void ScsiDevice::setErrorFromMessage(const char* key, const char* kinds, Arguments... arguments)
{
    ProfileFile messages("MSG\\SCSI.MSG", nullptr);
    const char* text = messages.getString("MESSAGE", key);
    if (MessageFormatFits(text, kinds))
        setError(text, arguments...);
    else
        setError("%s", text);
}

std::int32_t ScsiDevice::notSupported()
{
    setErrorFromMessageFile("ERR_CW_NOT_SUPPORTED");
    lastStatus_ = kNotSupported;
    return -1;
}

bool ScsiDevice::waitUntilReady(std::uint32_t waitMs)
{
    for (std::uint32_t slept = 0;;) {
        if (slept >= kReadyWaitLimitMs) {
            setError("The drive did not become ready within %u ms", kReadyWaitLimitMs);
            lastStatus_ = kNotSupported;
            return false;
        }
        tavu::win32::sleep(waitMs);
        slept += waitMs;
        if (testUnitReady() == 0)
            return true;
    }
}

bool ScsiDevice::blankPolled(std::uint8_t type, bool takeNoSenseAsDone)
{
    requestAsync();
    const std::uint8_t cdb[12] = {0xA1, type};
    if (executeCdb(12, cdb, 0, kNone) != 0)
        return false;
    for (;;) {
        tavu::win32::sleep(kBlankPollMs);
        switch (pollCommand()) {
        case 1:
            continue;
        case 0:
            return true;
        default:
            if (takeNoSenseAsDone && failedWithoutCause() && discReadsEmpty()) {
                lastStatus_ = 0;
                return true;
            }
            return false;
        }
    }
}

bool ScsiDevice::failedWithoutCause() const
{
    if (SenseLayoutOf(senseData_) == SenseLayout::Unknown)
        return false;
    const SenseInfo sense = DecodeSense(senseData_, aspi::kSenseBytes);
    return sense.asc == 0 && sense.ascq == 0;
}

bool ScsiDevice::discReadsEmpty()
{
    // The failure stays the caller's to report: the read must not replace its sense or status.
    std::uint8_t kept[aspi::kSenseBytes];
    std::memcpy(kept, senseData_, sizeof kept);
    const std::uint16_t keptStatus = lastStatus_;
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, kDiscInformationBytes, 0};
    const bool empty = executeCdb(10, cdb, kDiscInformationBytes, kIn) == 0 && (transferBuffer_[2] & 0x03) == 0;
    if (!empty) {
        std::memcpy(senseData_, kept, sizeof kept);
        lastStatus_ = keptStatus;
    }
    return empty;
}

bool ScsiDevice::asksAddressFirst() const
{
    switch (driveClass_) {
    case 11: case 12: case 17: case 30: case 34:
        return true;
    default:
        return false;
    }
}

bool ScsiDevice::inquiry()
{
    if (!ScsiBaseDevice::inquiry())
        return false;
    std::string key;
    for (int i = 8; i < 32 && inquiryData_[i]; ++i)
        if (inquiryData_[i] != ' ')
            key += static_cast<char>(inquiryData_[i]);
    key = ProfileFile::safeName(key.c_str());
    ProfileFile messages("MSG\\SCSI.MSG", ".MSG");
    std::string value = messages.getString("READER", key.c_str());
    if (value.empty() || !std::isdigit(static_cast<unsigned char>(value[0]))) {
        messages.writeValue("READER", key.c_str(), "0;0");
        value = "0;0";
    }
    char* end = nullptr;
    readerOpcode_ = static_cast<std::uint8_t>(std::strtol(value.c_str(), &end, 10));
    if (end && *end == ';')
        readerFlag_ = static_cast<std::uint8_t>(std::strtol(end + 1, nullptr, 10));
    return true;
}

const std::uint32_t* ScsiDevice::getWriteSpeeds()
{
    const std::uint32_t* empty = WriteSpeedListFor(0);
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, 44, 0};
    if (executeCdb(6, cdb, 44, kIn) != 0)
        return empty;
    int last = 31;
    while (last >= 8 && (transferBuffer_[last] == ' ' || transferBuffer_[last] == 0))
        --last;
    const std::string identification(reinterpret_cast<const char*>(transferBuffer_ + 8),
                                      static_cast<std::size_t>(last - 7));
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, DriveRegistryKeyPath(identification.c_str()).c_str(), 0,
                      KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return empty;
    char text[129] = {};
    DWORD size = 128;
    DWORD type = 0;
    std::int32_t n = 0;
    if (RegQueryValueExA(key, "WriteSpeed", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS) {
        text[size < 128 ? size : 128] = 0;
        n = std::atoi(text);
    }
    RegCloseKey(key);
    return WriteSpeedListFor(n);
}

std::uint32_t ScsiDevice::getDefaultSpeed() { return 1; }

bool ScsiDevice::setSpeed(std::uint32_t speed)
{
    if (static_cast<std::int32_t>(speed) == -1)
        return true;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    params.speedCode = speed == 1 ? 0 : speed == 2 ? 1 : speed == 6 ? 6 : 2;
    return setWriteParameters(&params, 0) == 0;
}

bool ScsiDevice::isWriter() { return true; }
bool ScsiDevice::canReadCdda() { return false; }

std::uint32_t ScsiDevice::getLastTrack()
{
    readToc(0, 0);
    return tocData_[3];
}

std::uint16_t ScsiDevice::readBlocks(std::uint32_t lba, std::int32_t count, std::uint16_t blockSize)
{
    const std::uint32_t stride = blockSize == 2324 ? 2336 : blockSize;
    // In 64 bits: a product that wrapped would pass, and the 2324-byte moves run over count.
    if (count < 0 || count > 0xFFFF || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %u bytes do not fit the transfer buffer", count, stride);
        return lastStatus_ = kNotSupported;
    }
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * stride;
    std::uint8_t cdb[10] = {0x28, 0};
    putBe32(cdb + 2, lba);
    cdb[7] = static_cast<std::uint8_t>(count >> 8);
    cdb[8] = static_cast<std::uint8_t>(count);
    std::uint16_t status = executeCdb(10, cdb, bytes, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 1)
        status = lastStatus_ = 0;
    if (status == 0 && blockSize == 2324) {
        // Sub-header (8 bytes) and the last 4 bytes of every 2336-byte block dropped.
        for (std::int32_t i = 0; i < count; ++i)
            std::memmove(transferBuffer_ + i * 2324, transferBuffer_ + i * 2336 + 8, 2324);
    }
    return status;
}

std::uint16_t ScsiDevice::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    if (std::uint64_t(count) * 2352 > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", count);
        return lastStatus_ = kNotSupported;
    }
    const std::uint32_t bytes = count * 2352;
    std::uint16_t status = 0;
    switch (readerOpcode_) {
    case 0:
        setError("Read CDDA not supported");
        return lastStatus_ = kNotSupported;
    case 0x08: {
        const std::uint8_t cdb[6] = {0x08, static_cast<std::uint8_t>(lba >> 16 & 0x1F),
                                     static_cast<std::uint8_t>(lba >> 8), static_cast<std::uint8_t>(lba),
                                     static_cast<std::uint8_t>(count), 0};
        status = executeCdb(6, cdb, bytes, kIn);
        break;
    }
    case 0x28:
        status = readBlocks(lba, static_cast<std::int32_t>(count), 2352);
        if (status == 0)
            for (std::uint32_t i = 0; i + 1 < bytes; i += 2)
                std::swap(transferBuffer_[i], transferBuffer_[i + 1]);
        return status;
    default: {
        DriveTrace("ReadCDDA( 0xD8, %li, %li )", static_cast<long>(lba), static_cast<long>(count));
        std::uint8_t cdb[12] = {0xD8, 0};
        putBe32(cdb + 2, lba);
        putBe32(cdb + 6, count);
        status = executeCdb(12, cdb, bytes, kIn);
        break;
    }
    }
    if (status != 0 && (senseData_[2] & 0x0F) == 1)
        status = lastStatus_ = 0;
    return status;
}

std::int32_t ScsiDevice::getFreeBlocks()
{
    const std::int32_t n = getNextWritableAddress(0, 1, 0, 0);
    if (n < 0)
        return 0;
    return n > 333000 ? 0 : 333000 - n;
}

std::uint32_t ScsiDevice::getMaxBlocks() { return 325000; }
bool ScsiDevice::canLoadTray() { return true; }

bool ScsiDevice::getPregapLength(std::uint32_t lba, std::uint32_t* blocks)
{
    DriveTrace("readsubchannel: pos=%ld\n", static_cast<long>(lba));
    *blocks = 0;
    if (lba == 0) {
        *blocks = 150;
        return true;
    }
    if (!playAudio(lba - 250, 300))
        return true;
    for (int poll = 0; poll < 2000; ++poll) {
        // Block addresses (MSF clear): the position is compared with lba as a block number.
        const std::uint8_t cdb[10] = {0x42, 0, 0x40, 0x01, 0, 0, 0, 0, 48, 0};
        if (executeCdb(10, cdb, 48, kIn) != 0)
            break;
        const std::uint32_t position = be32(transferBuffer_ + 8);
        if (position >= lba)
            break;
        if (transferBuffer_[7] == 0) {
            *blocks = lba - position + 1;
            break;
        }
        tavu::win32::sleep(1);
    }
    pauseAudio();
    return true;
}

bool ScsiDevice::playAudio(std::uint32_t lba, std::int32_t blocks)
{
    std::uint8_t cdb[10] = {0x45, 0};
    putBe32(cdb + 2, lba);
    cdb[7] = static_cast<std::uint8_t>(blocks >> 8);
    cdb[8] = static_cast<std::uint8_t>(blocks);
    return executeCdb(10, cdb, 0, kNone) == 0;
}

bool ScsiDevice::pauseAudio()
{
    const std::uint8_t cdb[10] = {0x4B, 0};
    return executeCdb(10, cdb, 0, kNone) == 0;
}

bool ScsiDevice::queryFlag46() { return true; }
bool ScsiDevice::queryFlag47() { return false; }

std::int32_t ScsiDevice::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x01, 0, 0xFF, 0};
    std::uint16_t status = executeCdb(6, cdb, 255, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    const std::uint8_t b = r[1];
    out->speedCode = -1;
    out->testWrite = 0;
    out->blockLength = static_cast<std::uint16_t>(r[10] << 8 | r[11]);
    out->mediumFlags[0] = 0;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (b >> 5 & 1));
    out->mediumFlags[4] = b >> 6 & 1;
    const int low = b & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->pauseSeconds = 2;
    return 0;
}

std::int32_t ScsiDevice::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    WriteParameters scratch{};
    const std::int32_t status = getWriteParameters(0, &scratch);
    if (status != 0)
        return status;
    std::uint8_t* list = transferBuffer_;
    list[0] = 0;
    list[3] = 8;
    list[8] = 0;
    list[9] = 0;
    list[10] = static_cast<std::uint8_t>(in->blockLength >> 8);
    list[11] = static_cast<std::uint8_t>(in->blockLength);
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, 12, 0};
    return executeCdb(6, cdb, 12, kOut);
}

bool ScsiDevice::canErase() { return false; }
bool ScsiDevice::canEraseQuick() { return canErase(); }
bool ScsiDevice::eraseDisc() { return notSupported() == 0; }
bool ScsiDevice::eraseQuick() { return notSupported() == 0; }
bool ScsiDevice::eraseTrack() { return notSupported() == 0; }

std::int32_t ScsiDevice::readTocEntry(std::uint8_t track)
{
    const std::uint8_t cdb[10] = {0x43, 0, 0, 0, 0, 0, 0, kTocReadBytes >> 8, kTocReadBytes & 0xFF, 0};
    std::memset(transferBuffer_, 0, kTocReadBytes);
    const std::uint16_t status = executeCdb(10, cdb, kTocReadBytes, kIn);
    if (status != 0) {
        if ((senseData_[2] & 0x0F) == 8) {
            trackRecord_ = TocEntryRecord{};
            return 0;
        }
        return status;
    }
    const std::uint8_t* r = transferBuffer_;
    // Descriptors of 8 bytes from byte 4; track 0 and those past the reply read as zero.
    const std::uint32_t at = 4 + 8u * (track > 0 ? track - 1u : 0u);
    const std::uint32_t next = at + 8;
    trackRecord_ = TocEntryRecord{};
    trackRecord_.lastTrackNumber = r[3];
    if (next + 8 <= kTocReadBytes) {
        const std::uint32_t start = be32(r + at + 4);
        const std::uint32_t size = be32(r + next + 4) - start;
        putBe32(reinterpret_cast<std::uint8_t*>(&trackRecord_.trackStartBe), start);
        putBe32(reinterpret_cast<std::uint8_t*>(&trackRecord_.trackSizeBe), size);
        trackRecord_.trackControl = r[at + 1];
        trackRecord_.trackKind = (r[at + 1] & 0x04) ? 3 : 0x0F;
    }
    return 0;
}

std::int32_t ScsiDevice::readToc(std::uint16_t format, std::uint8_t track)
{
    if (format == 0x40) {
        std::memset(sessionData_, 0, sizeof sessionData_);
        sessionData_[3] = 1;
        sessionData_[4] = 1;
    } else {
        std::memset(tocData_, 0, sizeof tocData_);
    }
    std::memset(transferBuffer_, 0, kTocReadBytes);
    const std::uint8_t cdb[10] = {0x43, 0, 0, 0, 0, 0, track, kTocReadBytes >> 8, kTocReadBytes & 0xFF,
                                  static_cast<std::uint8_t>(format)};
    if (executeCdb(10, cdb, kTocReadBytes, kIn) == 0) {
        const std::uint8_t* r = transferBuffer_;
        if (format == 0)
            std::memcpy(tocData_, r, kTocReadBytes);
        else if (format == 0x40)
            std::memcpy(sessionData_, r, kTocReadBytes);
        else if (format == 0xC0)
            std::memcpy(extraTocData_, r, kTocReadBytes);
        const std::int16_t c = driveClass_;
        const bool rebuilds = c == 5 || c == 11 || c == 12 || c == 13 || c == 17 || c == 30 || c == 34 || c == 999;
        const std::uint32_t last = r[3];
        // The table has room for sessions 1 to 99 only: another count would write past it.
        if (format == 0x40 && rebuilds && last >= 1 && last <= 99) {
            const std::uint8_t firstTrack = r[6];
            std::uint8_t address[4];
            std::memcpy(address, r + 8, 4);
            std::memset(sessionData_ + 4, 0, 800);
            for (std::uint32_t k = 0; k < 100; ++k)
                sessionData_[4 + 8 * k] = static_cast<std::uint8_t>(k + 1);
            sessionData_[2] = static_cast<std::uint8_t>(last);
            sessionData_[3] = static_cast<std::uint8_t>(last + 1);
            sessionData_[8 * last - 2] = firstTrack;
            std::memcpy(sessionData_ + 8 * last, address, 4);
        }
    }
    lastStatus_ = 0;
    return 0;
}

std::int32_t ScsiDevice::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    if (readTocEntry(1) != 0)
        return (senseData_[2] & 0x0F) == 8 ? -150 : -1;
    if (readTocEntry(trackRecord_.lastTrackNumber) != 0)
        return -1;
    if (trackRecord_.lastTrackNumber == 0)
        return -150;
    const auto* start = reinterpret_cast<const std::uint8_t*>(&trackRecord_.trackStartBe);
    const auto* size = reinterpret_cast<const std::uint8_t*>(&trackRecord_.trackSizeBe);
    return static_cast<std::int32_t>(be32(start) + be32(size) + 11250);
}

std::int32_t ScsiDevice::writeTrack(std::uint8_t form, std::uint8_t mode, std::uint8_t, std::uint8_t a,
                                    std::uint8_t b, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
    if (driveClass_ != kUnknownDriveClass)
        return notSupported();
    const std::uint8_t m = mode == 3 ? 2 : mode;
    const std::uint8_t cdb[10] = {0xE6, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(m | form | b), 0, 0, a};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t ScsiDevice::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    if (driveClass_ != 16)
        return notSupported();
    std::uint8_t cdb[10] = {0x2A, 0};
    putBe32(cdb + 2, lba);
    cdb[7] = static_cast<std::uint8_t>(count >> 8);
    cdb[8] = static_cast<std::uint8_t>(count);
    return executeCdbRetry(10, cdb, static_cast<std::uint32_t>(count) * static_cast<std::uint16_t>(blockSize), kOut);
}

std::int32_t ScsiDevice::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                    std::uint8_t)
{
    return notSupported();
}

std::int32_t ScsiDevice::fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) { return notSupported(); }

bool ScsiDevice::write(const void* data, std::int32_t length)
{
    if (userBreak_) {
        setErrorFromMessageFile("USER_BREAK");
        return false;
    }
    if (length < 0 || static_cast<std::uint32_t>(length) > kTransferBufferBytes) {
        setError("%d bytes do not fit the transfer buffer of %u bytes", length, kTransferBufferBytes);
        lastStatus_ = kNotSupported;
        return false;
    }
    setTransferLength(static_cast<std::uint32_t>(length));
    if (data != transferBuffer_)
        std::memcpy(transferBuffer_, data, static_cast<std::size_t>(length));
    const std::int32_t blocks = length / writeBlockSize_;
    blocksWritten_ += blocks;
    const bool last = blocksWritten_ == totalBlocks_ && !(writeFlags_ & 2);
    if (writeBlocks(static_cast<std::uint32_t>(nextAddress_), blocks, last, static_cast<std::int16_t>(writeBlockSize_)) != 0)
        return false;
    if (progress_ && totalBlocks_ > 0)
        progress_(static_cast<std::int32_t>(static_cast<double>(blocksWritten_) / totalBlocks_ * 100.0));
    nextAddress_ += blocks;
    return true;
}

bool ScsiDevice::startWrite(std::int32_t blocks, std::int32_t track, std::uint8_t mode, std::int32_t a,
                            std::int32_t b, std::uint8_t flags, TrackProgress progress)
{
    totalBlocks_ = blocks;
    writeFlags_ = flags;
    progress_ = progress;
    userBreak_ = 0;
    writeBlockSize_ = 2048;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    params.blockLength = 2048;
    if (mode == 2)
        params.trackMode = 2;
    if (setWriteParameters(&params, 1) != 0)
        return false;
    std::int32_t n = 0;
    if (asksAddressFirst())
        n = getNextWritableAddress(0, mode, blocks, 0);
    if (writeTrack(0, mode, static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(a),
                   static_cast<std::uint8_t>(b), blocks, n, (flags >> 1) & 1, 1) != 0)
        return false;
    if (!asksAddressFirst()) {
        n = getNextWritableAddress(0, mode, 0, 0);
        if (n == -1)
            return false;
    }
    nextAddress_ = n;
    blocksWritten_ = 0;
    return true;
}

bool ScsiDevice::endTrack(std::uint8_t track, std::int8_t flags, std::uint8_t dataForm)
{
    DriveTrace("ScsiDevice :: EndTrack (1)");
    const std::int32_t s = closeTrack(1, 1, track, static_cast<std::uint32_t>(nextAddress_),
                                      static_cast<std::uint8_t>(dataForm * 4), (flags >> 1) & 1);
    if (s != 0) {
        DriveTrace("ScsiDevice :: EndTrack (2)");
        return false;
    }
    DriveTrace("ScsiDevice :: EndTrack (3)");
    setErrorFromMessage("ERR_CW_BLOCKS_WRITTEN", "d", totalBlocks_);
    return true;
}

namespace {

// The ring of writeTrackFromFile: slots of GlobalAlloc'd memory, locked for the call. Full when
// the write index is one behind the read index, so at most capacity - 1 slots hold data.
class BlockRing {
public:
    BlockRing(std::uint16_t capacity, std::uint32_t slotBytes) : capacity_(capacity)
    {
        for (std::uint16_t i = 0; i < capacity_; ++i) {
            memory_[i] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, slotBytes);
            slots_[i] = memory_[i] ? static_cast<std::uint8_t*>(GlobalLock(memory_[i])) : nullptr;
        }
    }
    ~BlockRing()
    {
        for (std::uint16_t i = 0; i < capacity_; ++i)
            if (memory_[i]) {
                GlobalUnlock(memory_[i]);
                GlobalFree(memory_[i]);
            }
    }
    BlockRing(const BlockRing&) = delete;
    BlockRing& operator=(const BlockRing&) = delete;

    bool empty() const { return read_ == write_; }
    bool full() const { return write_ + 1 == read_ || (write_ + 1 == capacity_ && read_ == 0); }
    std::uint8_t* freeSlot() { return full() ? nullptr : slots_[write_]; }
    bool push(std::uint32_t bytes)
    {
        if (full() || !slots_[write_])
            return false;
        sizes_[write_] = bytes;
        write_ = static_cast<std::uint16_t>((write_ + 1) % capacity_);
        return true;
    }
    std::uint8_t* front(std::uint32_t* bytes) const
    {
        if (empty())
            return nullptr;
        *bytes = sizes_[read_];
        return slots_[read_];
    }
    bool pop()
    {
        if (empty())
            return false;
        read_ = static_cast<std::uint16_t>((read_ + 1) % capacity_);
        return true;
    }
    std::int32_t level() const { return (read_ - write_ + capacity_) % capacity_; }

private:
    std::uint16_t capacity_;
    HGLOBAL memory_[ScsiDevice::kRingSlots] = {};
    std::uint8_t* slots_[ScsiDevice::kRingSlots] = {};
    std::uint32_t sizes_[ScsiDevice::kRingSlots] = {};
    std::uint16_t read_ = 0, write_ = 0;
};

} // namespace

std::int16_t ScsiDevice::writeTrackFromFile(DC_File* source, std::uint8_t track, std::uint16_t blockSize,
                                            std::uint8_t mode, std::int32_t a, std::int32_t b, std::uint8_t flags,
                                            void (*level)(std::int32_t))
{
    userBreak_ = 0;
    const std::int32_t chunk = blockSize == 2352 ? 23 : 27;
    // A source that cannot tell its position answers 0xFFFFFFFF, past its size: the difference
    // would wrap. Bytes short of one block would make a track of none.
    const std::uint32_t size = source->getSize();
    const std::uint32_t at = source->tell();
    const std::uint32_t bytes = at <= size ? size - at : 0;
    if (blockSize == 0 || bytes < blockSize) {
        setErrorFromMessageFile("ERR_CW_FILE_ACCESS");
        lastStatus_ = kNotSupported;
        return -1;
    }
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return -1;
    params.blockLength = blockSize;
    if (mode == 2)
        params.trackMode = 2;
    if (setWriteParameters(&params, 1) != 0)
        return -1;
    const std::uint8_t form = blockSize == 2352 ? 4 : 0;
    if (form == 0)
        source->rewind();
    const std::int32_t blocks = static_cast<std::int32_t>(bytes / blockSize);
    std::int32_t n = 0;
    if (asksAddressFirst())
        n = getNextWritableAddress(form, mode, blocks, 0);
    if (writeTrack(form, mode, track, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), blocks, n,
                   (flags >> 1) & 1, 1) != 0)
        return -1;
    if (!asksAddressFirst()) {
        n = getNextWritableAddress(form, mode, 0, 0);
        if (n == -1)
            return -1;
    }
    totalBlocks_ = blocks;
    writeBlockSize_ = blockSize;
    writeFlags_ = flags;
    progress_ = nullptr;
    nextAddress_ = n;
    blocksWritten_ = 0;
    trackStartAddress_ = n;
    BlockRing ring(kRingSlots, kRingSlotBytes);
    setTransferLength(static_cast<std::uint32_t>(chunk) * blockSize);
    const auto report = [&] {
        if (level)
            level(ring.level());
    };

    bool failed = false;
    std::int32_t readCount = 0, handed = 0, pendingRead = 0;
    bool readPending = false, writePending = false;
    std::uint8_t* chunkData = nullptr;
    std::uint32_t address = static_cast<std::uint32_t>(n);
    while (handed < blocks) {
        if (userBreak_) {
            setErrorFromMessageFile("USER_BREAK");
            failed = true;
            break;
        }
        const std::int16_t sourceState = source->pollCommand();
        if (sourceState == -1) {
            setError("%s", source->getErrorText());
            failed = true;
            break;
        }
        if (readPending && sourceState == 0) {
            const std::uint32_t got = static_cast<std::uint32_t>(pendingRead) * blockSize;
            std::uint8_t* slot = ring.freeSlot();
            if (!slot || got > kRingSlotBytes || !chunkData) {
                setErrorFromMessageFile("INTERNAL_ERROR");
                failed = true;
                break;
            }
            std::memcpy(slot, chunkData, got);
            ring.push(got);
            readCount += pendingRead;
            readPending = false;
            report();
        }
        if (!ring.full() && readCount < blocks && !readPending && source->pollCommand() == 0) {
            pendingRead = std::min(chunk, blocks - readCount);
            readPending = true;
            chunkData = source->readChunk(pendingRead * blockSize);
            if (!chunkData) {
                setError("Could not read from:\n%s\n%s", source->getPath(), source->getErrorText());
                failed = true;
                break;
            }
        }
        const std::int16_t ownState = pollCommand();
        if (ownState == -1) {
            failed = true;
            break;
        }
        if (writePending && ownState == 0) {
            ring.pop();
            writePending = false;
            report();
        }
        if (ring.empty())
            continue;
        if (ownState == 0 && !writePending) {
            std::uint32_t size = 0;
            const std::uint8_t* data = ring.front(&size);
            if (!data) {
                setErrorFromMessageFile("INTERNAL_ERROR");
                failed = true;
                break;
            }
            writePending = true;
            std::memcpy(transferBuffer_, data, size);
            const std::int32_t count = static_cast<std::int32_t>(size / blockSize);
            handed += count;
            requestAsync();
            if (!write(transferBuffer_, static_cast<std::int32_t>(size))) {
                failed = true;
                break;
            }
            address += static_cast<std::uint32_t>(count);
            report();
        }
    }
    if (!failed) {
        for (;;) {
            const std::int16_t state = pollCommand();
            if (state == 0)
                break;
            if (state == -1) {
                failed = true;
                break;
            }
            tavu::win32::sleep(1);
        }
    }
    if (!failed) {
        lastStatus_ = 0;
        if (level)
            level(0);
        const std::int32_t s = closeTrack(1, 1, track, address, form, (flags >> 1) & 1);
        if (s == 0)
            setErrorFromMessage("ERR_CW_BLOCKS_WRITTEN", "d", blocks);
        return static_cast<std::int16_t>(lastStatus_);
    }
    // The drive is left with its track closed; the failure's text is what the caller sees.
    char saved[sizeof errorText_];
    std::memcpy(saved, errorText_, sizeof saved);
    closeTrack(1, 1, track, address, form, (flags >> 1) & 1);
    std::memcpy(errorText_, saved, sizeof saved);
    lastStatus_ = kNotSupported;
    return -1;
}

void ScsiDevice::verifyTrack(DC_File* file, std::uint8_t track, std::uint16_t blockSize)
{
    userBreak_ = 0;
    // Without the track's own entry the record still holds an earlier track's start.
    if (!readTrackEntry(track))
        return;
    std::uint32_t lba = be32(reinterpret_cast<const std::uint8_t*>(&trackRecord_.trackStartBe));
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return failRead("The track's settings could not be read");
    const bool audio = (trackRecord_.trackKind & 0x0F) == 0x0F;
    const std::uint16_t size = audio ? 2352 : blockSize;
    if (audio)
        file->seek(44, 0);
    params.blockLength = size;
    if (setWriteParameters(&params, 0) != 0)
        return failRead("The block size could not be set");
    const std::int64_t total = size ? static_cast<std::int64_t>(file->getSize() / size) - 4 : 0;
    if (total <= 0) {
        setErrorFromMessageFile("FILE_INVALID");
        lastStatus_ = kNotSupported;
        return;
    }
    constexpr std::uint32_t kRun = 5;
    std::unique_ptr<std::uint8_t[]> expected(new (std::nothrow) std::uint8_t[kRun * size]);
    if (!expected) {
        setErrorFromMessageFile("NOT_ENOUGH_MEMORY");
        lastStatus_ = kNotSupported;
        return;
    }
    const std::int16_t c = driveClass_;
    const bool swapped = c == 2 || c == 4 || c == 9 || c == 14 || c == 999;
    std::uint32_t left = static_cast<std::uint32_t>(total);
    int failures = 0;
    while (left > 0) {
        const std::uint32_t k = left < kRun ? left : kRun;
        if (!file->read(expected.get(), static_cast<std::int32_t>(k * size))) {
            setErrorFromMessage("ERR_READING_FILE", "s", file->getPath());
            lastStatus_ = kNotSupported;
            return;
        }
        for (;;) {
            std::uint16_t status;
            if (!audio) {
                status = readBlocks(lba, static_cast<std::int32_t>(k), size);
            } else if (swapped) {
                status = readBlocks(lba, static_cast<std::int32_t>(k), 2352);
                if (status == 0)
                    for (std::uint32_t i = 0; i + 1 < k * 2352; i += 2)
                        std::swap(transferBuffer_[i], transferBuffer_[i + 1]);
            } else {
                status = readCdda(lba, k, 0);
            }
            if (status == 0)
                break;
            if (++failures > 20) {
                setErrorFromMessageFile("ERR_CW_READERROR");
                lastStatus_ = kNotSupported;
                return;
            }
        }
        failures = 0;
        if (std::memcmp(expected.get(), transferBuffer_, k * size) != 0) {
            setErrorFromMessageFile("ERR_CW_VERIFY");
            lastStatus_ = kNotSupported;
            return;
        }
        lba += k;
        left -= k;
        if (userBreak_) {
            setErrorFromMessageFile("USER_BREAK");
            lastStatus_ = kNotSupported;
            return;
        }
    }
    lastStatus_ = 0;
}

bool ScsiDevice::readTrackEntry(std::uint8_t track)
{
    // A track past the last one reads as zeros, which would be the disc's first blocks.
    if (readTocEntry(track) != 0 || track == 0 || track > trackRecord_.lastTrackNumber) {
        failRead("The track is not on the disc");
        return false;
    }
    return true;
}

void ScsiDevice::failRead(const char* what)
{
    // A step that fails without a command of its own would otherwise leave a good status.
    if (lastStatus_ == 0) {
        setError("%s", what);
        lastStatus_ = kNotSupported;
    }
}

void ScsiDevice::readTrackToFile(DC_File* file, std::uint8_t track, std::uint16_t blockSize)
{
    userBreak_ = 0;
    std::uint32_t perTransfer = 27;
    if (!file->isOpen()) {
        setErrorFromMessageFile("FILE_INVALID");
        lastStatus_ = kNotSupported;
        return;
    }
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return failRead("The track's settings could not be read");
    if (!readTrackEntry(track))
        return;
    const auto* startBytes = reinterpret_cast<const std::uint8_t*>(&trackRecord_.trackStartBe);
    const auto* sizeBytes = reinterpret_cast<const std::uint8_t*>(&trackRecord_.trackSizeBe);
    std::uint32_t lba = be32(startBytes);
    std::int32_t length = std::max<std::int32_t>(static_cast<std::int32_t>(be32(sizeBytes)) - 2, 0);
    const bool audio = (trackRecord_.trackKind & 0x0F) == 0x0F;
    const std::uint16_t size = audio ? 2352 : blockSize;
    if (GetEpstAdapterQuirk())
        perTransfer = 32767u / size;
    params.blockLength = size == 2324 ? 2336 : size;
    if (setWriteParameters(&params, 0) != 0 || getWriteParameters(0, &params) != 0)
        return failRead("The block size could not be set");
    const std::uint64_t needed = std::uint64_t(size) * static_cast<std::uint32_t>(length > 0 ? length : 0);
    const std::uint64_t available = std::uint64_t(file->getFreeSpace()) + file->getSize();
    if (available < needed) {
        setErrorFromMessage("ERR_CW_NOT_ENOUGH_SPACE", "sdd", file->getPath(),
                            static_cast<unsigned long>(needed / 1024), static_cast<unsigned long>(available / 1024));
        lastStatus_ = kNotSupported;
        return;
    }
    if (audio) {
        std::uint32_t pregap = 0;
        getPregapLength(lba + static_cast<std::uint32_t>(length), &pregap);
        // A pregap longer than the track is no measurement of it: the header would announce a
        // negative size.
        if (pregap <= static_cast<std::uint32_t>(length))
            length -= static_cast<std::int32_t>(pregap);
        const std::uint32_t dataBytes = static_cast<std::uint32_t>(length) * 2352;
        std::uint8_t header[44];
        std::memcpy(header, "RIFF", 4);
        putLe32(header + 4, dataBytes + 36);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        putLe32(header + 16, 16);
        putLe16(header + 20, 1);
        putLe16(header + 22, 2);
        putLe32(header + 24, 44100);
        putLe32(header + 28, 176400);
        putLe16(header + 32, 4);
        putLe16(header + 34, 16);
        std::memcpy(header + 36, "data", 4);
        putLe32(header + 40, dataBytes);
        if (!file->write(header, 44)) {
            setError("%s", file->getErrorText());
            lastStatus_ = kNotSupported;
            return;
        }
    }
    std::uint32_t left = static_cast<std::uint32_t>(length);
    int retries = 0;
    bool failed = false;
    while (left > 0 && !userBreak_) {
        std::uint32_t k = left < perTransfer ? left : perTransfer;
        const std::uint16_t status = audio ? readCdda(lba, k, 0) : readBlocks(lba, static_cast<std::int32_t>(k), size);
        bool passOver = status == 0;
        if (!passOver) {
            if (lba == 0 && size == 2048) {
                static const std::uint8_t zeros[16 * 2048] = {};
                if (!file->write(zeros, sizeof zeros)) {
                    setError("%s", file->getErrorText());
                    failed = true;
                    break;
                }
                lba += 16;
                left = left > 16 ? left - 16 : 0;
                continue;
            }
            if (left < 151) {
                if (k == 1)
                    passOver = true;
                else
                    k = 1;
            }
            if (!passOver) {
                const std::uint8_t key = senseData_[2] & 0x0F;
                if ((key != 3 && key != 6) || ++retries > 5) {
                    failed = true;
                    break;
                }
                continue;
            }
        }
        if (!file->write(transferBuffer_, static_cast<std::int32_t>(k * size))) {
            setError("%s", file->getErrorText());
            failed = true;
            break;
        }
        retries = 0;
        lba += k;
        left -= k;
    }
    // The unlocking's own status must not turn the track's failure into success.
    char kept[sizeof errorText_];
    std::memcpy(kept, errorText_, sizeof kept);
    allowMediumRemoval(1);
    if (userBreak_) {
        file->remove();
        setErrorFromMessageFile("USER_BREAK");
        lastStatus_ = kNotSupported;
    } else if (failed) {
        std::memcpy(errorText_, kept, sizeof kept);
        lastStatus_ = kNotSupported;
    }
}

bool ScsiDevice::queryFlag67() { return false; }
bool ScsiDevice::supportsDao() { return false; }

bool ScsiDevice::prepareDao(TrackList*, std::uint32_t)
{
    setError("DAO not supported");
    return false;
}

bool ScsiDevice::endDao(TrackList*)
{
    setError("DAO not supported");
    return false;
}

std::uint32_t ScsiDevice::getDataBlockSize() { return 2048; }
std::uint32_t ScsiDevice::getMode2BlockSize() { return 2336; }

void ScsiDevice::encodeSector(const TrackEntry* track, std::int32_t lba, std::uint8_t* sector)
{
    switch (track->mode) {
    case 15:
        return;
    case 1:
        WriteSectorHeader(sector, lba, 1);
        EncodeMode1Sector(sector);
        break;
    case 2:
        WriteSectorHeader(sector, lba, 2);
        break;
    case 3:
        WriteSectorHeader(sector, lba, 2);
        if (sector[18] & 0x20)
            EncodeMode2Form2Sector(sector);
        else
            EncodeMode2Form1Sector(sector);
        break;
    default:
        WriteSectorHeader(sector, lba, 0);
        break;
    }
    ScrambleSector(sector);
}

void ScsiDevice::resetWriteState() {}

void ScsiDevice::closeKeepingError()
{
    char kept[sizeof errorText_];
    std::memcpy(kept, errorText_, sizeof kept);
    closeTrack(0, 0, 0, 0, 0, 0);
    std::memcpy(errorText_, kept, sizeof kept);
}
