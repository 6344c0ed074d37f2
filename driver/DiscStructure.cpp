// "ReadCDStructure": the common frame and the MMC reading.
#include "driver/DiscStructure.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "core/DiscType.h"
#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "device/CCDInfo_Impl.h"
#include "device/CDInfoRecord.h"
#include "device/DriverCommand.h"
#include "orbx/IRAAreaFormat.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/SenseInfo.h"
#include "driver/DiscStructureParts.h"
#include "driver/ReadRequest.h"

using namespace structure_flags;
using orbx::CDInfoRecord;

namespace disc_structure {

namespace {

constexpr std::int32_t kDetecting = 6, kDetected = 7;
constexpr std::uint32_t kInvisibleTrack = 0xFF;
constexpr std::uint32_t kLeadOut = 0xAA;
constexpr std::uint32_t kSecondSessionGap = 11250, kLaterSessionGap = 6750;
constexpr std::uint64_t kDefaultReadCompatibility = 0x80000;

bool isDvdMinusSequential(std::int32_t type)
{
    return type == kDvdMinusR || type == kDvdMinusRw || type == kDvdMinusRwRo;
}

} // namespace

std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

void put32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v >> 24);
    at[1] = static_cast<std::uint8_t>(v >> 16);
    at[2] = static_cast<std::uint8_t>(v >> 8);
    at[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t trackNumberOf(const TrackInfoEntry& e) { return std::uint32_t(e[32]) << 8 | e[2]; }

void storeTracks(CDInfoRecord& record, const std::vector<TrackInfoEntry>& entries)
{
    delete[] record.trackInformation;
    record.trackInformation = nullptr;
    record.trackCount = 0;
    if (entries.empty())
        return;
    record.trackInformation = new std::uint8_t[entries.size() * orbx::kTrackInformationSize];
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::memcpy(record.trackInformation + i * orbx::kTrackInformationSize, entries[i].data(),
                    orbx::kTrackInformationSize);
    record.trackCount = static_cast<std::uint32_t>(entries.size());
}

void storeToc(CDInfoRecord& record, std::uint8_t* toc, std::uint32_t count)
{
    FreeReply(record.toc);
    record.toc = toc;
    record.tocCount = toc ? count : 0;
    record.tocBytes = toc ? count * 8 + 4 : 0;
}

bool readToc(DriverContext* context, CDInfoRecord& record)
{
    std::uint8_t* toc = nullptr;
    int count = 0;
    if (!MMCReadToc(context, &toc, &count))
        return false;
    storeToc(record, toc, static_cast<std::uint32_t>(count));
    return true;
}

bool readSessionInfo(DriverContext* context, CDInfoRecord& record)
{
    std::uint8_t* info = nullptr;
    if (!MMCReadSessionInfo(context, &info))
        return false;
    FreeReply(record.sessionInformation);
    record.sessionInformation = info;
    return true;
}

bool readFullToc(DriverContext* context, CDInfoRecord& record)
{
    std::uint8_t* toc = nullptr;
    int count = 0;
    if (!MMCReadFullToc(context, &toc, &count))
        return false;
    FreeReply(record.fullToc);
    record.fullToc = toc;
    record.fullTocCount = static_cast<std::uint32_t>(count);
    record.fullTocBytes = static_cast<std::uint32_t>(count) * 11 + 4;
    return true;
}

bool readCdText(DriverContext* context, CDInfoRecord& record)
{
    std::uint8_t* packs = nullptr;
    int count = 0;
    if (!MMCReadCDText(context, &packs, &count))
        return false;
    FreeReply(record.cdTextPacks);
    record.cdTextPacks = packs;
    record.cdTextPackCount = static_cast<std::uint32_t>(count);
    return true;
}

void readPma(DriverContext* context, CDInfoRecord& record)
{
    std::uint8_t* pma = nullptr;
    int count = 0;
    if (!MMCReadPma(context, &pma, &count))
        return;
    FreeReply(record.pma);
    record.pma = pma;
    record.pmaCount = static_cast<std::uint32_t>(count);
    record.pmaBytes = static_cast<std::uint32_t>(count) * 11 + 4;
}

void readCapacity(DriverContext* context, CDInfoRecord& record)
{
    const std::int32_t type = record.discTypeIndex;
    record.capacity = 0;
    if (type >= 0 && type < kDiscTypeCount && context->driver->tables[type] &&
        context->driver->tables[type]->getCapacity)
        record.capacity =
            static_cast<std::uint32_t>(context->driver->tables[type]->getCapacity(context->mediaObjects[type]));
    std::uint32_t last = 0;
    if (record.category > 1 && MMCReadCapacity(context, &last))
        record.lastAddress = last;
}

// The largest block count among the formats that the disc type's table offers; 0 without.
std::uint64_t largestFormat(DriverContext* context, std::int32_t type)
{
    const MediaOpTable* table = context->driver->tables[type];
    if (!table || !table->enumFormats)
        return 0;
    orbx::IEnum* formats = table->enumFormats(context->mediaObjects[type], 1);
    if (!formats)
        return 0;
    std::uint64_t largest = 0;
    formats->Reset();
    while (formats->HasMore()) {
        auto* format = static_cast<orbx::IRAAreaFormat*>(formats->Next(orbx::iid::RAAreaFormat));
        if (!format)
            break;
        largest = std::max(largest, format->GetBlockCount());
        format->Release();
    }
    formats->Release();
    return largest;
}

} // namespace disc_structure

using namespace disc_structure;

namespace {

using disc_structure::TrackInfoEntry;

// READ TRACK INFORMATION into a 34-byte entry; the entry stays zeroed when the read fails.
bool readEntry(DriverContext* context, std::uint32_t address, int addressType, TrackInfoEntry& entry)
{
    entry.fill(0);
    return MMCReadTrackInformation(context, address, addressType, entry.data());
}

// Entries for every track from the disc's first to the last track of its last session;
// blank tracks that are not reserved are left out. One zeroed entry follows for the extra one.
void listByTrackNumber(DriverContext* context, CDInfoRecord& record)
{
    const std::uint8_t* di = record.discInformation;
    const std::uint32_t first = di[3];
    const std::uint32_t last = std::uint32_t(di[11]) << 8 | di[6];
    const bool minus = isDvdMinusSequential(record.discTypeIndex);
    std::vector<TrackInfoEntry> entries;
    for (std::uint32_t t = first; t <= last && t != 0; ++t) {
        TrackInfoEntry e;
        readEntry(context, t, 1, e);
        if ((e[6] & 0x40) && !(e[6] & 0x80))
            continue;
        if (minus && (e[7] & 0x01))
            put32(e.data() + 24, be32(e.data() + 12) - be32(e.data() + 8));
        entries.push_back(e);
    }
    entries.push_back(TrackInfoEntry{});
    storeTracks(record, entries);
}

// One entry per TOC descriptor, each checked by start address (A) and by track number (B)
// against the TOC; false, nothing stored, when an entry could not be read at all.
bool listByToc(DriverContext* context, CDInfoRecord& record)
{
    std::vector<TrackInfoEntry> entries(record.tocCount + 1);
    for (std::uint32_t i = 0; i < record.tocCount; ++i) {
        std::uint8_t* d = record.toc + 4 + 8 * i;
        if (d[2] == kLeadOut)
            continue;
        const std::uint32_t start = be32(d + 4);
        TrackInfoEntry a, b;
        const bool readA = readEntry(context, start, 0, a);
        const bool readB = readEntry(context, d[2], 1, b);
        auto agrees = [&](const TrackInfoEntry& e) { return be32(e.data() + 8) == start && e[2] == d[2]; };
        const bool agreeA = readA && agrees(a), agreeB = readB && agrees(b);
        if (agreeB)
            entries[i] = b;
        else if (agreeA)
            entries[i] = a;
        else if (readA || readB) {
            // The drive's own description wins over a TOC that disagrees with it.
            const TrackInfoEntry& e = readA ? a : b;
            std::memcpy(d + 4, e.data() + 8, 4);
            d[2] = e[2];
            d[1] = static_cast<std::uint8_t>(0x10 | (e[5] & 0x0F));
            entries[i] = e;
        } else {
            return false;
        }
    }
    storeTracks(record, entries);
    return true;
}

// Tracks probed from the first of the last session up; a TOC made from them. False when not
// even the first probe is answered.
bool listBySessionInfo(DriverContext* context, CDInfoRecord& record)
{
    constexpr std::uint32_t kLastCdTrack = 99;
    std::uint32_t last = 0;
    for (std::uint32_t t = record.sessionInformation[6]; t >= 1 && t <= kLastCdTrack; ++t) {
        TrackInfoEntry e;
        if (!readEntry(context, t, 1, e) || ((e[6] & 0x40) && !(e[6] & 0x80)))
            break;
        last = t;
    }
    if (last == 0)
        return false;
    std::vector<TrackInfoEntry> entries(last + 2);
    for (std::uint32_t t = 1; t <= last; ++t)
        readEntry(context, t, 1, entries[t - 1]);
    const std::uint32_t count = last + 1;
    auto* toc = new std::uint8_t[count * 8 + 4]();
    const std::uint32_t length = count * 8 + 2;
    toc[0] = static_cast<std::uint8_t>(length >> 8);
    toc[1] = static_cast<std::uint8_t>(length);
    toc[2] = 1;
    toc[3] = static_cast<std::uint8_t>(last);
    for (std::uint32_t t = 1; t <= last; ++t) {
        const TrackInfoEntry& e = entries[t - 1];
        if (trackNumberOf(e) == 0)
            continue;
        std::uint8_t* d = toc + 4 + 8 * (t - 1);
        d[1] = static_cast<std::uint8_t>(0x10 | (e[5] & 0x0F));
        d[2] = e[2];
        std::memcpy(d + 4, e.data() + 8, 4);
    }
    const TrackInfoEntry& final = entries[last - 1];
    std::uint8_t* leadOut = toc + 4 + 8 * last;
    leadOut[1] = static_cast<std::uint8_t>(0x10 | (final[5] & 0x0F));
    leadOut[2] = kLeadOut;
    put32(leadOut + 4, be32(final.data() + 8) + be32(final.data() + 24) + 2);
    storeToc(record, toc, count);
    storeTracks(record, entries);
    return true;
}

void buildTrackList(DriverContext* context, CDInfoRecord& record, bool runningResult)
{
    const std::int32_t type = record.discTypeIndex;
    if (isDvdMinusSequential(type) || record.category >= 2) {
        listByTrackNumber(context, record);
    } else if (record.toc) {
        if (!listByToc(context, record))
            listByTrackNumber(context, record);
    } else if (record.sessionInformation) {
        if (!listBySessionInfo(context, record)) {
            if (runningResult)
                storeTracks(record, {TrackInfoEntry{}});
            else
                listByTrackNumber(context, record);
        }
    } else {
        listByTrackNumber(context, record);
    }
}

// The last entry: the invisible or next writable track.
void readExtraEntry(DriverContext* context, CDInfoRecord& record)
{
    const std::uint32_t count = record.trackCount;
    if (count == 0)
        return;
    std::uint8_t* extra = record.trackInformation + std::size_t(count - 1) * orbx::kTrackInformationSize;
    if (!MMCReadTrackInformation(context, kInvisibleTrack, 1, extra))
        std::memset(extra, 0, orbx::kTrackInformationSize);
    const std::uint32_t number = std::uint32_t(extra[32]) << 8 | extra[2];
    for (std::uint32_t i = 0; i + 2 < count; ++i) {
        const std::uint8_t* e = record.trackInformation + std::size_t(i) * orbx::kTrackInformationSize;
        if ((std::uint32_t(e[32]) << 8 | e[2]) == number) {
            std::memset(extra, 0, orbx::kTrackInformationSize);
            break;
        }
    }
    const std::int32_t type = record.discTypeIndex;
    const MediaOpTable* table = type >= 0 && type < kDiscTypeCount ? context->driver->tables[type] : nullptr;
    if (ORBX_IsDiscTypeWriteable(type) && table && table->getFirstWriteAddress) {
        std::uint32_t address = 0;
        if (!table->getFirstWriteAddress(context->mediaObjects[type], 1, 8, static_cast<std::int32_t>(count),
                                         &address))
            address = 0xFFFFFFFFu;
        put32(extra + 12, address);
    }
}

std::uint8_t* entryAt(CDInfoRecord& record, std::uint32_t i)
{
    return record.trackInformation + std::size_t(i) * orbx::kTrackInformationSize;
}

// A track's size as the drive reports it may reach into the gap before the next session:
// cut it to end where the gap begins.
void cutSizesAtSessionGaps(CDInfoRecord& record)
{
    const std::uint32_t count = std::min(record.trackCount, record.tocCount + 1);
    for (std::uint32_t i = 1; i + 1 < count && i < record.tocCount; ++i) {
        std::uint8_t* previous = entryAt(record, i - 1);
        const std::uint8_t* entry = entryAt(record, i);
        const std::uint8_t* d = record.toc + 4 + 8 * i;
        std::int64_t gap = 0;
        if (entry[3] != previous[3] && d[2] != kLeadOut)
            gap = entry[3] == 2 ? kSecondSessionGap : kLaterSessionGap;
        const std::int64_t previousStart = static_cast<std::int32_t>(be32(record.toc + 4 + 8 * (i - 1) + 4));
        const std::int64_t start = static_cast<std::int32_t>(be32(d + 4));
        const std::int64_t size = be32(previous + 24);
        const std::int64_t overlap = previousStart + size + gap - start;
        if (overlap >= 0)
            put32(previous + 24, static_cast<std::uint32_t>(std::max<std::int64_t>(size - overlap, 0)));
    }
}

void detectDataModes(DriverContext* context, CDInfoRecord& record)
{
    const std::uint32_t count = std::min(record.trackCount, record.tocCount);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* d = record.toc + 4 + 8 * i;
        std::uint8_t* entry = entryAt(record, i);
        const std::uint8_t mode = entry[6] & 0x0F;
        if ((d[1] & 0x0C) != 0x04 || d[2] == kLeadOut || mode == 1 || mode == 2)
            continue;
        const std::int32_t detected = DetectTrackDataMode(context, static_cast<std::int32_t>(be32(d + 4)),
                                                          record.discInformation);
        entry[6] = static_cast<std::uint8_t>((entry[6] & 0xF0) | (detected & 0x0F));
    }
}

void setCapacity64(DriverContext* context, CDInfoRecord& record, std::uint32_t flags)
{
    const std::int32_t type = record.discTypeIndex;
    record.capacity64 = record.capacity;
    if (record.category == 1) {
        record.readCompatibilityAddress = 0;
        if (type == kDvdPlusR || type == kDvdPlusRDl) {
            std::uint8_t info[40];
            if (MMCReadTrackInformationEx(context, kInvisibleTrack, 1, info))
                record.readCompatibilityAddress = be32(info + 36);
        }
        if (record.readCompatibilityAddress == 0)
            record.readCompatibilityAddress = kDefaultReadCompatibility;
    }
    if (record.category >= 1 && ORBX_IsDiscTypeEraseable(type) && type != kDvdMinusRw &&
        (record.discInformation[2] & 0x03) != 0 && (flags & kCapacity)) {
        const std::uint64_t largest = largestFormat(context, type);
        if (largest > 0)
            record.capacity64 = largest;
    }
}

bool fillMmc(DriverContext* context, std::uint32_t flags, CDInfoRecord& record)
{
    std::uint8_t* di = nullptr;
    const bool haveDiscInformation = MMCReadDiscInformation(context, &di, true, true);
    if (haveDiscInformation) {
        std::memset(di + 12, 0, 4);
        record.discInformation = di;
    }
    if (flags & kPma)
        readPma(context, record);
    if (!haveDiscInformation)
        return false;
    if (!DetectDiscType(context, &record))
        return false;
    if (record.category == 0) {
        if (record.discTypeIndex == kCdRw)
            di[2] |= 0x10;
        else
            di[2] &= ~0x10;
    } else {
        // Beyond CDs the session and track counts may need their upper bytes.
        std::uint8_t* full = nullptr;
        if (!MMCReadDiscInformation(context, &full, false, true))
            return false;
        std::memset(full + 12, 0, 4);
        if (record.discTypeIndex == kDvdMinusRwRo && (full[2] & 0x0C) && full[4] == 0)
            full[4] = 1;
        FreeReply(record.discInformation);
        record.discInformation = di = full;
    }

    const bool cd = record.category == 0;
    bool ok = true;
    if ((di[2] & 0x03) == 0) {
        if (flags & kTracks)
            storeTracks(record, {TrackInfoEntry{}});
    } else {
        if (flags & (kToc | kTracks))
            ok = readToc(context, record) && ok;
        if (flags & kSessionInfo)
            ok = readSessionInfo(context, record) && ok;
        if ((flags & kFullToc) && cd)
            readFullToc(context, record);
        if ((flags & kCdText) && cd)
            ok = readCdText(context, record) && ok;
        if (flags & kTracks) {
            buildTrackList(context, record, ok);
            ok = true;
        }
    }
    if (record.trackInformation)
        readExtraEntry(context, record);
    if (cd && record.toc && record.trackInformation) {
        cutSizesAtSessionGaps(record);
        detectDataModes(context, record);
    }
    if (flags & kCapacity)
        readCapacity(context, record);
    if (flags & kLayers)
        ReadLayerSizes(context, &record);
    setCapacity64(context, record, flags);

    if (orbx::IsDiscTypeReadOnly(record.discTypeIndex)) {
        const std::uint32_t sessions = std::uint32_t(di[9]) << 8 | di[4];
        const std::uint32_t lastTrack = std::uint32_t(di[11]) << 8 | di[6];
        if (sessions == 0 || lastTrack == 0)
            return false;
    }
    return ok;
}

} // namespace

orbx::ICDInfo* ReadStructureFramed(DriverContext* context, std::uint32_t flags, const StructureFiller& fill)
{
    if (!context || !context->driver || !context->recorder)
        return nullptr;
    const MediaDriver& driver = *context->driver;
    // The unit attention of a swapped medium may have gone to a command that does not look at
    // it (a readiness probe, say): what the cache knows of the disc is asked again each time.
    DropCachedFeatures(context);
    if (driver.setExclusiveAccess)
        driver.setExclusiveAccess(context, true);
    CDInfoRecord record;
    orbx::reportMessage(context->statusDevice, 0, 3, kDetecting, {});
    orbx::ICDInfo* result = nullptr;
    if (!IsDriveReady(context)) {
        BuildDriveErrorMessage(context);
    } else {
        if (driver.lockTray)
            driver.lockTray(context, true);
        bool ok = false;
        try {
            ok = fill(context, flags, record);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        // The sense of the read that failed, before the tray's command replaces it.
        SenseInfo failure;
        if (!ok)
            GetSenseInfo(context, &failure);
        if (driver.lockTray)
            driver.lockTray(context, false);
        if (!ok) {
            BuildDiscErrorMessage(context, failure);
            orbx::freeCDInfoRecord(record);
        } else {
            const std::int32_t type = record.discTypeIndex;
            result = new (std::nothrow) orbx::CCDInfo_Impl(record);
            if (!result)
                orbx::freeCDInfoRecord(record);
            else
                orbx::reportMessage(context->statusDevice, 0, 0, kDetected,
                                    {{"DT", orbx::PropertyType::Int, static_cast<std::uint32_t>(type)}});
        }
    }
    if (driver.setExclusiveAccess)
        driver.setExclusiveAccess(context, false);
    return result;
}

orbx::ICDInfo* ReadCDStructureMMC(DriverContext* context, std::uint32_t flags)
{
    return ReadStructureFramed(context, flags, fillMmc);
}

void ReadLayerSizes(DriverContext* context, CDInfoRecord* record)
{
    if (!record)
        return;
    delete[] record->layerSizes;
    record->layerSizes = nullptr;
    record->layerCount = 0;
    if (record->category == 0) {
        record->layerSizes = new std::uint64_t[1]{0};
        record->layerCount = 1;
        return;
    }
    if (record->category != 1)
        return;
    // MMC-6 6.22.3.2.1 Physical Format Information
    std::uint8_t* data = nullptr;
    if (!MMCReadDVDStructure(context, 0, 0, 0, 0, &data, 21, 0)) {
        record->layerSizes = new std::uint64_t[1]{0};
        record->layerCount = 1;
        return;
    }
    const std::uint32_t layers = ((data[6] >> 5) & 0x03) + 1;
    record->layerSizes = new std::uint64_t[layers]();
    record->layerCount = layers;
    // The end sector of layer 0 (bytes 16-19) is 0 on a single-layer disc: there the data
    // area's end sector (bytes 12-15) ends layer 0.
    const std::int64_t start = be32(data + 8);
    std::int64_t end = be32(data + 16);
    if (end == 0 || end < start)
        end = be32(data + 12);
    record->layerSizes[0] = end >= start ? static_cast<std::uint64_t>(end - start + 1) : 0;
    FreeReply(data);
}

std::int32_t DetectTrackDataMode(DriverContext* context, std::int64_t lba, const std::uint8_t* discInformation)
{
    MediaObject* cdRom = context ? context->mediaObjects[kCdRom] : nullptr;
    if (cdRom && cdRom->table && cdRom->table->read) {
        for (std::int32_t type : {sector_type::kMode2Form1, sector_type::kMode2Form2, sector_type::kMode2}) {
            ReadRequest probe;
            probe.lba = lba;
            probe.count = 1;
            probe.sectorType = type;
            probe.readCdFlags = read_cd::kUserData;
            probe.checkSectorType = 1;
            std::uint32_t bytesPerSector = 0;
            if (cdRom->table->read(cdRom, nullptr, 0, &probe, nullptr, &bytesPerSector))
                return 2;
        }
    }
    if (discInformation && (discInformation[8] == 0x10 || discInformation[8] == 0x20))
        return 2;
    return 1;
}
