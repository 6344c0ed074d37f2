#include "drives/ScsiCDRom.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/DriveTrace.h"
#include "drives/ProfileFile.h"
#include "drives/TrackList.h"
#include "tavu/ByteReader.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kRawBlock = 2352;
constexpr std::uint32_t kFullTocBytes = 2000;
constexpr std::uint32_t kRawTocBytes = 8192;

void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

std::int32_t msfTime(std::uint8_t m, std::uint8_t s, std::uint8_t f) { return (m * 60 + s - 2) * 75 + f; }

std::uint8_t fromBcd(std::uint8_t v) { return std::uint8_t((v >> 4) * 10 + (v & 0x0F)); }

// The density code that goes with a block size.
std::uint8_t densityFor(std::int16_t size, bool toshiba)
{
    switch (size) {
    case 2336: return 0xC1;
    case 2048: return toshiba ? 0x83 : 0x01;
    case 2324: return 0x82;
    case 2352: return toshiba ? 0x82 : 0x04;
    default: return 0;
    }
}

} // namespace

ScsiCDRom::ScsiCDRom(ScsiManager* manager) : ScsiCdDevice(manager) {}

ScsiCDRom::~ScsiCDRom() = default;

void ScsiCDRom::close()
{
    openTrack_ = 0;
    currentBlock_ = trackStart_ = blockSize_ = trackLength_ = 0;
}

bool ScsiCDRom::rewind()
{
    currentBlock_ = trackStart_;
    return isOpen();
}

bool ScsiCDRom::seekEnd()
{
    std::uint32_t start = 0, length = 0;
    std::uint8_t audio = 0, data = 0;
    if (isOpen() && getTrackInfo(std::int16_t(openTrack_), &start, &length, &audio, &data))
        currentBlock_ = std::int32_t(start + 1 + length);
    return true;
}

bool ScsiCDRom::seek(std::int32_t offset, std::int32_t whence)
{
    if (blockSize_ <= 0 || offset % blockSize_ != 0)
        return false;
    const std::int32_t blocks = offset / blockSize_;
    if (whence == 0)
        currentBlock_ = trackStart_ + blocks;
    else if (whence == 1)
        currentBlock_ += blocks;
    else if (whence == 2)
        currentBlock_ = trackStart_ + trackLength_ - blocks;
    return currentBlock_ >= trackStart_ && currentBlock_ <= trackStart_ + trackLength_;
}

std::uint32_t ScsiCDRom::tell() { return std::uint32_t((currentBlock_ - trackStart_) * blockSize_); }

bool ScsiCDRom::isOpen() { return openTrack_ != 0; }

std::uint32_t ScsiCDRom::getSize() { return std::uint32_t(trackLength_ * blockSize_); }

std::uint32_t ScsiCDRom::getFreeSpace() { return 700000000; }

bool ScsiCDRom::inquiry()
{
    if (!ScsiBaseDevice::inquiry())
        return false;
    if (cddaOpcode_ == 0)
        audioProblems_ = 2;
    return true;
}

bool ScsiCDRom::canReadCdda() { return cddaOpcode_ != 0; }

bool ScsiCDRom::useLongTocCommand() { return false; }
std::uint16_t ScsiCDRom::getSpeedSetting() { return speedSetting_; }
std::uint16_t ScsiCDRom::getCorrection() { return correction_; }
std::uint8_t ScsiCDRom::getCddaOpcode() { return cddaOpcode_; }
void ScsiCDRom::setCddaOpcode(std::uint8_t opcode) { cddaOpcode_ = opcode; }
std::uint16_t ScsiCDRom::getAudioProblems() { return audioProblems_; }
void ScsiCDRom::setAudioProblems(std::uint16_t value) { audioProblems_ = value; }
void ScsiCDRom::setSpeedSetting(std::uint16_t value) { speedSetting_ = value; }
void ScsiCDRom::setCorrection(std::uint16_t value) { correction_ = value; }
std::uint8_t ScsiCDRom::getUseDensity() { return useDensity_; }
void ScsiCDRom::setUseDensity(std::uint8_t value) { useDensity_ = value; }
std::uint8_t ScsiCDRom::getSubChannelSetting() { return subChannel_; }

std::uint16_t ScsiCDRom::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    std::uint32_t blocks = count % 65536;
    return readCddaBlocks(lba, &blocks) ? 0 : 0xFFFF;
}

bool ScsiCDRom::readCddaBlocks(std::uint32_t lba, std::uint32_t* count)
{
    if (cddaOpcode_ == 0)
        return false;
    const std::uint32_t n = *count;
    if (std::uint64_t(n) * kRawBlock > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", unsigned(n));
        lastStatus_ = 0xFFFF;
        return false;
    }
    const std::uint32_t bytes = n * kRawBlock;
    std::uint8_t cdb[12] = {cddaOpcode_};
    int length = 12;
    switch (cddaOpcode_) {
    case 0x08:
        length = 6;
        cdb[1] = std::uint8_t(lba >> 16);
        cdb[2] = std::uint8_t(lba >> 8);
        cdb[3] = std::uint8_t(lba);
        cdb[4] = std::uint8_t(n);
        break;
    case 0x28:
        length = 10;
        put32(cdb + 2, lba);
        put16(cdb + 7, n);
        break;
    case 0xBE:
        cdb[1] = 0x04;  // sector type CD-DA
        put32(cdb + 2, lba);
        cdb[6] = std::uint8_t(n >> 16);
        cdb[7] = std::uint8_t(n >> 8);
        cdb[8] = std::uint8_t(n);
        cdb[9] = 0xF0;
        break;
    case 0xD4:
        put32(cdb + 2, lba);
        cdb[9] = std::uint8_t(n);
        break;
    case 0xD8:
        put32(cdb + 2, lba);
        put32(cdb + 6, n);
        break;
    default:
        put32(cdb + 2, lba);
        break;
    }
    const std::uint16_t status = executeCdb(length, cdb, bytes, kIn);
    const std::uint8_t key = senseData_[2] & 0x0F;
    // A command that never reached the drive, or that it never answered, has no sense data:
    // its key reads 0 as well, but nothing was read.
    const bool senseGiven = (senseData_[0] & 0x7E) == 0x70;
    if (cddaOpcode_ == 0x28) {
        if (status != 0) {
            DriveTrace("ScsiCDRom :: ReadCDDA( %lld, %lld)\n", (long long)lba, (long long)n);
            if (key == 1) {
                lastStatus_ = 0;
                DriveTrace("ScsiCDRom :: ReadCDDA; retval set to '0'\n");
            }
        }
        if (swapCddaBytes_ && lastStatus_ == 0) {
            for (std::uint32_t i = 0; i + 1 < bytes; i += 2)
                std::swap(transferBuffer_[i], transferBuffer_[i + 1]);
        }
    } else if (status != 0 && (key == 1 || key == 3 || senseData_[12] == 0x21 || (key == 0 && senseGiven))) {
        // The data are handed on as read.
        lastStatus_ = 0;
    }
    return lastStatus_ == 0;
}

bool ScsiCDRom::detectCddaOpcode(std::int32_t track)
{
    std::uint32_t start = 0, length = 0;
    std::uint8_t audio = 0, data = 0;
    if (!getTrackInfo(std::int16_t(track), &start, &length, &audio, &data))
        return false;
    if (!audio) {
        setError("no audio track");
        return false;
    }
    bool found = false;
    for (const std::uint8_t candidate : kCddaOpcodeCandidates) {
        if (!setBlockSize(std::int16_t(kRawBlock), 0))
            return false;
        cddaOpcode_ = candidate;
        std::uint32_t one = 1;
        if (readCddaBlocks(start, &one)) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    std::string vendor;
    for (int i = 8; i < 16 && inquiryData_[i]; ++i)
        if (inquiryData_[i] != ' ')
            vendor += char(inquiryData_[i]);
    ProfileFile settings("MSG\\CDROM", ".MSG");
    ProfileKey(&settings, ProfileFile::safeName(vendor.c_str()).c_str(), "CDDA").writeInt(cddaOpcode_);
    return true;
}

bool ScsiCDRom::saveSettings()
{
    inquiryData_[32] = 0;  // the identification text ends after vendor and product for good
    const std::string section = ProfileFile::safeName(reinterpret_cast<const char*>(inquiryData_ + 8));
    if (cddaOpcode_ != 0) {
        if (audioProblems_ != 2)
            audioProblems_ = 1;
    } else {
        audioProblems_ = 2;
    }
    ProfileFile settings("MSG\\CDROM", ".MSG");
    auto put = [&](const char* key, std::int32_t value) { ProfileKey(&settings, section.c_str(), key).writeInt(value); };
    ProfileKey(&settings, section.c_str(), "TYPE").writeString("SCSI");
    put("TOCPARM", tocParameter_);
    put("TOCBCD", tocBcd_);
    put("CDDA", cddaOpcode_);
    put("SUBCHANNEL", subChannel_);
    put("USEDENSITY", useDensity_);
    put("TOGGLE", swapCddaBytes_);
    put("SPEED", speedSetting_);
    put("CORRECTION", correction_);
    put("AUDIOPROBLEMS", audioProblems_);
    put("TOCPOS1", tocPos1_);
    put("TOCVALUE1", tocValue1_);
    put("TOCPOS2", tocPos2_);
    put("TOCVALUE2", tocValue2_);
    return true;
}

std::uint8_t* ScsiCDRom::findModePage(std::uint8_t page)
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x3F, 0, 0xFF, 0};
    if (executeCdb(6, cdb, 0xFF, kIn) != 0) {
        if ((senseData_[2] & 0x0F) != 6)
            return nullptr;
        lastStatus_ = 0;
    }
    // The pages follow a 4-byte header and, on most drives, an 8-byte block descriptor.
    constexpr std::uint32_t kLimit = 500;
    for (std::uint32_t first : {8u, 12u}) {
        for (std::uint32_t at = first; at + 1 < kLimit && transferBuffer_[at] != 0;
             at += 2 + transferBuffer_[at + 1]) {
            if (transferBuffer_[at] == page)
                return transferBuffer_ + at;
        }
    }
    return nullptr;
}

bool ScsiCDRom::setSpeed(std::uint32_t speed)
{
    if (speed == 0 || (speed & 0xFFFF) == 0xFFFF)
        return true;
    if (ScsiCdDevice::setSpeed(speed))
        return true;
    for (const std::uint8_t code : {std::uint8_t(0x20), std::uint8_t(0x23), std::uint8_t(0x31)}) {
        std::uint8_t* found = findModePage(code);
        if (!found)
            continue;
        std::uint8_t page[8];
        std::memcpy(page, found, sizeof page);
        std::uint8_t* list = transferBuffer_;
        std::uint32_t listLength = 16;
        std::uint32_t copy = 4;
        if (code == 0x20) {
            const std::uint8_t pageLength = page[1];
            page[2] = speed == 1 ? (pageLength != 1 ? 1 : 0) : speed == 2 ? 2 : (pageLength == 1 ? 1 : 4);
            listLength = pageLength == 2 ? 16 : 15;
        } else if (code == 0x23) {
            const std::uint8_t value = speed == 1 ? 1 : speed == 2 ? 2 : 4;
            page[2] = value;
            page[4] = value;
            copy = 8;
            listLength = 20;
        } else {
            if (speed == 1)
                page[3] = 4;
            else
                page[2] = speed == 2 ? 5 : 6;
        }
        // The MODE SENSE reply's block descriptor stays at bytes 4 to 11.
        list[0] = list[1] = list[2] = 0;
        list[3] = code == 0x31 ? 4 : 8;
        std::memcpy(list + 12, page, copy);
        const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, std::uint8_t(listLength), 0};
        if (executeCdb(6, cdb, listLength, kOut) == 0)
            return true;
    }
    return false;
}

bool ScsiCDRom::getBlockDescriptor(std::uint16_t* blockLength, std::uint16_t* flags, std::uint16_t* discMode)
{
    std::uint8_t cdb[6] = {0x1A, 0, 0, 0, 20, 0};
    if (executeCdb(6, cdb, 0xFF, kIn) != 0) {
        cdb[2] = 1;
        if (executeCdb(6, cdb, 0xFF, kIn) != 0)
            return false;
    }
    tavu::ByteReader reply(transferBuffer_, 20);
    *blockLength = std::uint16_t(reply.u24BEAt(9));
    const std::uint8_t medium = reply.u8At(1);
    *flags = std::uint16_t((((medium & 0x20) ? 0 : 0x20) | 0x40) >> 3);
    static constexpr std::uint16_t kModes[4] = {0, 1, 3, 4};
    *discMode = kModes[medium & 3];
    return true;
}

bool ScsiCDRom::setBlockSize(std::int16_t size, std::uint32_t)
{
    std::uint16_t length = 0, flags = 0, mode = 0;
    if (!getBlockDescriptor(&length, &flags, &mode))
        return false;
    if (useDensity_ == 0 && sendBlockSize(size, 0) == 0)
        return true;
    sendBlockSize(size, densityFor(size, vendorIs("TOSHIBA")));
    return lastStatus_ == 0;
}

bool ScsiCDRom::setVolume(std::uint8_t level)
{
    std::uint8_t* list = transferBuffer_;
    std::memset(list, 0, 20);
    list[4] = 0x0E;
    list[5] = 0x0E;
    list[6] = 4;  // immediate
    list[12] = 1;
    list[13] = level;
    list[14] = 2;
    list[15] = level;
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, 20, 0};
    return executeCdb(6, cdb, 20, kOut) == 0;
}

bool ScsiCDRom::pauseAudio()
{
    const std::uint8_t cdb[10] = {0x4B};
    return executeCdb(10, cdb, 0, kNone) == 0;
}

bool ScsiCDRom::getTrackInfo(std::int16_t track, std::uint32_t* start, std::uint32_t* length, std::uint8_t* isAudio,
                             std::uint8_t* isData)
{
    const std::uint8_t kind = std::uint8_t(tocParameter_);
    const bool walk = tocParameter_ == 0x0501;
    bool full = walk || kind == 0x80 || (kind == 2 && std::uint32_t(track) != getLastTrack());
    if (!full) {
        if (!ScsiCdDevice::getTrackInfo(track, start, length, isAudio, isData))
            return false;
        tavu::ByteReader toc(transferBuffer_, 796);
        const std::uint32_t end = std::min<std::uint32_t>(toc.u16BEAt(0) + 2u, 796);
        for (std::uint32_t at = 4; at + 8 <= end; at += 8)
            std::printf("%d %d %d %ld\n", toc.u8At(at + 1) >> 4, toc.u8At(at + 1) & 0x0F, toc.u8At(at + 2),
                        long(toc.u32BEAt(at + 4)));
        return true;
    }
    std::uint8_t cdb[10] = {0x43};
    if (walk || kind == 2)
        cdb[2] = 2;
    else
        cdb[9] = 0x80;
    put16(cdb + 7, kFullTocBytes);
    if (executeCdb(10, cdb, kFullTocBytes, kIn) != 0)
        return false;
    tavu::ByteReader whole(transferBuffer_, kFullTocBytes);
    const std::uint32_t end = std::min<std::uint32_t>(whole.u16BEAt(0) + 2u, kFullTocBytes);
    tavu::ByteReader toc = whole.subAt(0, end);
    auto timeAt = [&](std::uint32_t at) { return msfTime(toc.u8At(at + 8), toc.u8At(at + 9), toc.u8At(at + 10)); };
    std::int32_t leadOut = -1;
    std::int32_t found = -1;
    for (std::uint32_t at = 4; at + 11 <= end; at += 11) {
        const std::uint8_t point = toc.u8At(at + 3);
        if (point == 0xA2)
            leadOut = timeAt(at);
        if (point == std::uint8_t(track) && found < 0)
            found = std::int32_t(at);
    }
    if (found < 0)
        return false;
    const std::uint32_t at = std::uint32_t(found);
    const std::int32_t begin = timeAt(at);
    *start = std::uint32_t(begin);
    *isAudio = (toc.u8At(at + 1) & 0x04) ? 0 : 1;
    std::int32_t finish = leadOut;
    if (walk) {
        std::uint32_t next = at + 11;
        if (next + 11 <= end && toc.u8At(next + 3) == 0xA0)
            next += 22;
        if (next + 11 <= end)
            finish = timeAt(next);
    } else {
        for (std::uint32_t next = at + 11; next + 11 <= end; next += 11) {
            const std::uint8_t point = toc.u8At(next + 3);
            if (point == 0xA2 || point == std::uint8_t(track + 1)) {
                finish = timeAt(next);
                break;
            }
        }
    }
    if (finish < 0 || !toc.ok())
        return false;
    *length = std::uint32_t(finish - begin);
    return true;
}

bool ScsiCDRom::getPregapLength(std::uint32_t lba, std::uint32_t* blocks)
{
    DriveTrace("readsubchannel: pos=%ld\n", long(lba));
    // Polls that never reach the pregap measure nothing.
    *blocks = 0;
    if (lba == 0) {
        *blocks = 150;
        return true;
    }
    std::uint8_t play[10] = {0x45};
    put32(play + 2, lba - 250);
    put16(play + 7, 300);
    if (executeCdb(10, play, 0, kNone) != 0)
        *blocks = 0;
    for (int i = 0; i < 2000; ++i) {
        std::uint8_t cdb[10] = {0x42, 0, 0x40, 1};
        put16(cdb + 7, 48);
        if (executeCdb(10, cdb, 48, kIn) != 0) {
            *blocks = 0;
            break;
        }
        tavu::ByteReader reply(transferBuffer_, 48);
        const std::uint32_t address = reply.u32BEAt(8);
        if (address >= lba) {
            *blocks = 0;
            break;
        }
        if (reply.u8At(7) == 0) {
            *blocks = lba - address + 1;
            break;
        }
        tavu::win32::sleep(1);
    }
    pauseAudio();
    return true;
}

bool ScsiCDRom::readToc(TrackList* list, TrackProgress progress, std::uint8_t withRawToc)
{
    DriveTrace("ScsiCDRom :: ReadToc (1)\n");
    list->count = 0;
    list->sessionCount = std::uint16_t(getSessionCount());
    std::uint16_t blockLength = 0, flags = 0, discMode = 0;
    if (!getBlockDescriptor(&blockLength, &flags, &discMode))
        return false;
    list->setDiscMode(discMode);
    const std::uint32_t last = getLastTrack();
    setVolume(0);
    for (std::uint32_t t = 1; t <= last; ++t) {
        DriveTrace("TrackNr.: %d\n", int(t - 1));
        std::uint32_t start = 0, length = 0;
        std::uint8_t audio = 0, data = 0;
        if (!getTrackInfo(std::int16_t(t), &start, &length, &audio, &data)) {
            setVolume(0xFF);
            return false;
        }
        std::int32_t dataMode = audio ? 0 : 1;
        std::int32_t pregap;
        if (t == 1) {
            pregap = std::int32_t(start) + 150;
            if (!audio) {
                char label[100] = {};
                std::uint8_t cdi = 0;
                if (readVolumeLabel(start, &cdi, label, sizeof label)) {
                    if (cdi) {
                        dataMode = 2;
                        list->discMode = 3;
                    }
                    list->setTitle(label);
                }
            }
        } else {
            pregap = 150;
            if (audio && list->entry(list->count - 1).mode == 15) {
                std::uint32_t measured = 0;
                pregap = subChannel_ && getPregapLength(start, &measured) ? std::int32_t(measured) : 0;
            }
        }
        DriveTrace("ScsiCDRom :: ReadToc; Start: %lli, Laenge: %lli, Pregap: %d, Datamode: %d, Audio: %d\n",
                   (long long)start, (long long)length, int(pregap), int(dataMode), int(audio));
        TrackEntry& previous = list->entry(list->count - 1);
        previous.length = FramesToMsf(MsfToBlocks(previous.length) - pregap);
        const std::int16_t mode = audio ? 15 : (list->discMode == 3 || list->discMode == 4) ? 2 : 1;
        const Msf span = LbaToMsf(std::int32_t(length) - (audio ? 150 : 152));
        list->append(TrackEntry(std::int16_t(t), mode, LbaToMsf(std::int32_t(start)), span, FramesToMsf(pregap), Msf(),
                                span));
        if (progress)
            progress(std::int32_t(100 * t / last));
        DriveTrace("ScsiCDRom :: ReadToc (2)\n");
    }
    const std::int16_t first = list->entry(0).mode;
    if (first == 1) {
        if (list->count >= 2) {
            const std::int16_t second = list->entry(1).mode;
            if (second == 1 || second == 2)
                list->setDiscMode(3);
            else if (second == 15)
                list->setDiscMode(2);
        }
    } else if (first == 2 || first == 3) {
        list->setDiscMode(3);
    } else if (first == 15) {
        list->setDiscMode(0);
    }
    DriveTrace("ScsiCDRom :: ReadToc (3)\n");
    if (withRawToc)
        readTocRaw(list);
    if (progress)
        progress(100);
    DriveTrace("ScsiCDRom :: ReadToc (4)\n");
    setVolume(0xFF);
    return true;
}

bool ScsiCDRom::readTocRaw(TrackList* list)
{
    const std::uint32_t sessions = getSessionCount();
    std::memset(transferBuffer_, 0, kRawTocBytes);
    std::uint8_t cdb[10] = {0x43};
    put16(cdb + 7, kRawTocBytes);
    if (tocPos1_ > 0 && tocPos1_ < sizeof cdb)
        cdb[tocPos1_] = std::uint8_t(tocValue1_);
    if (tocPos2_ > 0 && tocPos2_ < sizeof cdb)
        cdb[tocPos2_] = std::uint8_t(tocValue2_);
    if (executeCdb(10, cdb, kRawTocBytes, kIn) != 0)
        return false;
    tavu::ByteReader whole(transferBuffer_, kRawTocBytes);
    const std::uint32_t end = std::min<std::uint32_t>(whole.u16BEAt(0) + 2u, kRawTocBytes);
    const std::vector<std::uint8_t> toc(transferBuffer_, transferBuffer_ + end);
    auto time = [&](std::uint32_t at) {
        std::uint8_t m = toc[at + 8], s = toc[at + 9], f = toc[at + 10];
        if (tocBcd_) {
            m = fromBcd(m);
            s = fromBcd(s);
            f = fromBcd(f);
        }
        return msfTime(m, s, f);
    };
    for (std::uint32_t s = 1; s <= sessions; ++s) {
        int firstTrack = -1, lastTrack = -1;
        std::int32_t leadOut = -1, lastStart = -1;
        for (std::uint32_t at = 4; at + 11 <= end; at += 11) {
            if (toc[at] != s)
                continue;
            const std::uint8_t adr = toc[at + 1] >> 4, point = toc[at + 3];
            if (adr == 1 && point == 0xA0)
                firstTrack = toc[at + 8];
            if (adr == 1 && point == 0xA1)
                lastTrack = toc[at + 8];
            if (point == 0xA2)
                leadOut = time(at);
            if (adr == 5 && point == 0xB0 && s == sessions)
                list->appendable = 1;
        }
        int lastIndex = -1;
        for (int i = 0; i < list->count; ++i) {
            const int number = list->entries[i].number;
            if (number >= firstTrack && number <= lastTrack) {
                list->entries[i].session = std::uint16_t(s);
                lastIndex = i;
            }
        }
        for (std::uint32_t at = 4; at + 11 <= end; at += 11)
            if (toc[at] == s && toc[at + 3] == lastTrack && lastTrack > 0 && lastTrack < 100)
                lastStart = time(at);
        if (lastIndex < 0)
            continue;
        if (lastStart < 0)
            for (int i = 0; i < list->count; ++i)
                if (list->entries[i].session == s) {
                    lastStart = MsfToLba(list->entries[i].start);
                    break;
                }
        if (leadOut >= 0 && lastStart >= 0)
            list->entries[lastIndex].endMsf = FramesToMsf(leadOut - lastStart - 2);
    }
    return true;
}

bool ScsiCDRom::detectTocSettings(TraceCallback trace, std::int32_t trackA, std::int32_t blocksA, std::int32_t trackB,
                                  std::int32_t blocksB)
{
    if (trackA == -1)
        return false;
    TrackList list;
    if (!readToc(&list, nullptr, 0))
        return false;
    std::string text = "<-";
    auto attempt = [&](std::uint16_t p1, std::uint16_t v1, std::uint16_t p2, std::uint16_t v2) {
        for (std::uint16_t bcd : {std::uint16_t(0), std::uint16_t(1)}) {
            tocPos1_ = p1;
            tocValue1_ = v1;
            tocPos2_ = p2;
            tocValue2_ = v2;
            tocBcd_ = bcd;
            text += "-";
            if (trace)
                trace(text.c_str());
            readTocRaw(&list);
            if (MsfToBlocks(list.entry(trackA).endMsf) == blocksA && MsfToBlocks(list.entry(trackB).endMsf) == blocksB)
                return true;
        }
        return false;
    };
    bool found;
    if (tocPos1_ != 0) {
        found = attempt(tocPos1_, tocValue1_, tocPos2_, tocValue2_);
    } else {
        // Only once, with plain times: the plain read.
        tocBcd_ = 0;
        text += "-";
        if (trace)
            trace(text.c_str());
        readTocRaw(&list);
        found = MsfToBlocks(list.entry(trackA).endMsf) == blocksA && MsfToBlocks(list.entry(trackB).endMsf) == blocksB;
    }
    found = found || attempt(tocPos1_, tocValue1_, 1, 2) || attempt(2, 0x80, 0, 0) || attempt(2, 0x80, 1, 2) ||
            attempt(9, 0x80, 0, 0) || attempt(9, 0x80, 1, 2) || attempt(2, 2, 0, 0) || attempt(2, 2, 1, 2);
    if (found) {
        text += "->";
        if (trace)
            trace(text.c_str());
    }
    return found;
}

bool ScsiCDRom::trackRange(std::int32_t bytes, std::int32_t* blocks)
{
    if (!isOpen() || blockSize_ <= 0 || bytes % blockSize_ != 0 || currentBlock_ < trackStart_ ||
        currentBlock_ > trackStart_ + trackLength_)
        return false;
    *blocks = bytes / blockSize_;
    return true;
}

bool ScsiCDRom::readBlocksChecked(std::uint32_t lba, std::int32_t count, std::int16_t blockSize)
{
    readBlocks(lba, count, std::uint16_t(blockSize));
    return lastStatus_ == 0;
}

bool ScsiCDRom::readData(void* out, std::int32_t bytes)
{
    std::int32_t blocks = 0;
    if (!trackRange(bytes, &blocks))
        return false;
    std::int32_t read = blocks;
    if (currentBlock_ + blocks > trackStart_ + trackLength_) {
        std::memset(out, 0, std::size_t(bytes));
        read = trackStart_ + trackLength_ - currentBlock_;
    }
    if (read > 0 && !readBlocksChecked(std::uint32_t(currentBlock_), read, std::int16_t(blockSize_)))
        return false;
    if (read > 0)
        std::memcpy(out, transferBuffer_, std::size_t(read) * std::size_t(blockSize_));
    currentBlock_ += blocks;
    if (readProgress_ && trackLength_)
        readProgress_((currentBlock_ - trackStart_) * 100 / trackLength_);
    return true;
}

std::uint8_t* ScsiCDRom::readDataChunk(std::int32_t bytes)
{
    std::int32_t blocks = 0;
    if (!trackRange(bytes, &blocks))
        return nullptr;
    std::int32_t read = blocks;
    if (currentBlock_ + blocks > trackStart_ + trackLength_) {
        std::memset(transferBuffer_, 0, std::size_t(bytes));
        read = trackStart_ + trackLength_ - currentBlock_;
    }
    requestAsync();
    readBlocks(std::uint32_t(currentBlock_), read, std::uint16_t(blockSize_));
    currentBlock_ += blocks;
    if (readProgress_ && trackLength_)
        readProgress_((currentBlock_ - trackStart_) * 100 / trackLength_);
    return transferBuffer_;
}

std::uint32_t ScsiCDRom::getMaxBlocks()
{
    std::uint8_t cdb[10] = {0x43};
    cdb[8] = 1;
    if (executeCdb(10, cdb, 8, kIn) != 0)
        return 0;
    return tavu::ByteReader(transferBuffer_, 8).u32BEAt(0);
}
