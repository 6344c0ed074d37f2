// "ReadCDStructure" of drives without a usable READ DISC INFORMATION: the layout rebuilt from
// the TOC, the session information and the full TOC.
#include <algorithm>
#include <cstring>

#include "core/DiscType.h"
#include "device/CDInfoRecord.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "driver/DiscStructure.h"
#include "driver/DiscStructureParts.h"
#include "driver/ReadRequest.h"

using namespace structure_flags;
using namespace disc_structure;
using orbx::CDInfoRecord;

namespace {

constexpr std::uint8_t kLeadOut = 0xAA;
constexpr std::uint32_t kFullTocBytes = 11;
constexpr std::int64_t kFirstSessionGap = 11250, kLaterSessionGap = 6750;
constexpr std::int64_t kFirstSessionLink = 11252, kLaterSessionLink = 6752;
constexpr std::int64_t kLeastSessionLength = 600;

const std::uint8_t* tocDescriptor(const CDInfoRecord& r, std::uint32_t i) { return r.toc + 4 + 8 * i; }
std::int64_t tocStart(const CDInfoRecord& r, std::uint32_t i)
{
    return static_cast<std::int32_t>(be32(tocDescriptor(r, i) + 4));
}

// The full-TOC descriptor whose POINT is the track; null without one.
std::uint8_t* fullTocTrack(CDInfoRecord& r, std::uint32_t track)
{
    for (std::uint32_t i = 0; r.fullToc && i < r.fullTocCount; ++i) {
        std::uint8_t* d = r.fullToc + 4 + kFullTocBytes * i;
        if (d[3] == track)
            return d;
    }
    return nullptr;
}

bool usable(const std::uint8_t* di) { return di[4] != 0 && di[6] != 0 && (di[2] & 0x03) != 0; }

void setDiscType(CDInfoRecord& record, std::int32_t type)
{
    record.discTypeIndex = type;
    record.discTypeName = orbx::discTypeName(type);
    record.erasable = type == kCdRw;
}

// Mode 2 through a Form 1 read of the track's first block, by the detected type's "Read".
bool probeMode2(DriverContext* context, std::int32_t type, std::int64_t lba)
{
    MediaObject* object = type >= 0 && type < kDiscTypeCount ? context->mediaObjects[type] : nullptr;
    if (!object || !object->table || !object->table->read)
        return false;
    ReadRequest probe;
    probe.lba = lba;
    probe.count = 1;
    probe.sectorType = sector_type::kMode2Form1;
    probe.readCdFlags = read_cd::kUserData;
    probe.checkSectorType = 1;
    std::uint32_t bytesPerSector = 0;
    return object->table->read(object, nullptr, 0, &probe, nullptr, &bytesPerSector);
}

void tracksFromToc(DriverContext* context, CDInfoRecord& record, std::uint32_t variant)
{
    std::uint8_t* di = record.discInformation;
    // The record says "CD" for every medium these drives read, but the run-out blocks and the
    // session gaps below are a CD's: a DVD or BD track is as long as its TOC says. A type the
    // detection could not place keeps the CD rules these drives were made for.
    const orbx::DiscCategory detected = orbx::discTypeCategory(record.discTypeIndex);
    const bool cd = detected == orbx::DiscCategory::CD || detected == orbx::DiscCategory::Unknown;
    const std::uint32_t count = record.tocCount - 1;
    std::vector<TrackInfoEntry> entries(count);
    const std::uint32_t lastSession = record.sessionInformation ? record.sessionInformation[3] : 1;
    const bool severalSessions = lastSession > 1;
    std::uint32_t sessionCounter = 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        TrackInfoEntry& e = entries[i];
        const std::uint8_t* d = tocDescriptor(record, i);
        const std::uint8_t* next = tocDescriptor(record, i + 1);
        e[1] = 32;
        e[2] = d[2];
        std::memcpy(e.data() + 8, d + 4, 4);
        e[5] = d[1] & 0x0F;
        e[3] = 1;
        if (const std::uint8_t* full = fullTocTrack(record, d[2]))
            e[3] = std::max<std::uint8_t>(full[0], 1);

        const bool data = (d[1] & 0x0C) == 0x04;
        std::uint8_t mode = data ? 1 : 0x0F;
        if (data && cd) {
            if (di[8] == 0x20 || di[8] == 0x10) {
                mode = 2;
            } else if (di[8] != 0) {
                if ((variant & older_drive::kProbeWithRead) &&
                    probeMode2(context, record.discTypeIndex, tocStart(record, i))) {
                    mode = 2;
                    di[8] = 0x20;
                } else if (variant & older_drive::kDetectDataModes) {
                    mode = static_cast<std::uint8_t>(DetectTrackDataMode(context, tocStart(record, i), di));
                }
            }
        }
        e[6] = static_cast<std::uint8_t>((e[6] & 0xF0) | (mode & 0x0F));

        std::int64_t size = tocStart(record, i + 1) - tocStart(record, i);
        if (cd) {
            size -= 2;
            const std::uint8_t* fullThis = fullTocTrack(record, d[2]);
            const std::uint8_t* fullNext = next[2] == kLeadOut ? nullptr : fullTocTrack(record, next[2]);
            const bool otherSession = fullThis && fullNext && fullThis[0] != fullNext[0];
            if (((d[1] & 0x0F) != (next[1] & 0x0F) || otherSession) && severalSessions && next[2] != kLeadOut) {
                size -= sessionCounter == 1 ? kFirstSessionGap : kLaterSessionGap;
                sessionCounter = std::min(sessionCounter + 1, lastSession);
            }
        }
        put32(e.data() + 24, static_cast<std::uint32_t>(std::max<std::int64_t>(size, 0)));
    }

    // Sessions: the full TOC's, cut to the track number; never a jump of more than one; and on
    // a CD a session shorter than its link blocks stays part of the one before.
    for (std::uint32_t i = 0; i < count; ++i) {
        TrackInfoEntry& e = entries[i];
        std::uint32_t session = e[3];
        if (const std::uint8_t* full = fullTocTrack(record, e[2]))
            session = std::min<std::uint32_t>(full[0], e[2]);
        if (i == 0) {
            session = 1;
        } else {
            TrackInfoEntry& previous = entries[i - 1];
            if (session != previous[3] && session != previous[3] + 1u)
                session = previous[3];
            if (cd && session != previous[3]) {
                const std::int64_t start = tocStart(record, i), previousStart = tocStart(record, i - 1);
                const std::int64_t previousSize = be32(previous.data() + 24);
                const std::int64_t distance = start - previousStart - previousSize;
                const std::int64_t gap =
                    std::max(previous[3] == 1 ? kFirstSessionLink : kLaterSessionLink, distance);
                if (start - gap - previousStart < kLeastSessionLength)
                    session = previous[3];
                else
                    put32(previous.data() + 24, static_cast<std::uint32_t>(start - gap - previousStart));
            }
        }
        e[3] = static_cast<std::uint8_t>(std::max<std::uint32_t>(session, 1));
    }

    std::uint8_t highest = 1, firstOfHighest = count ? entries[0][2] : 1;
    for (const TrackInfoEntry& e : entries)
        if (e[3] > highest) {
            highest = e[3];
            firstOfHighest = e[2];
        }
    di[4] = highest;
    di[5] = firstOfHighest;
    if (count)
        di[6] = entries[count - 1][2];
    for (const TrackInfoEntry& e : entries)
        if (std::uint8_t* full = fullTocTrack(record, e[2]))
            full[0] = e[3];
    if (record.sessionInformation) {
        record.sessionInformation[2] = 1;
        record.sessionInformation[3] = highest;
    }
    storeTracks(record, entries);
}

bool fillOlder(DriverContext* context, std::uint32_t flags, CDInfoRecord& record, std::uint32_t variant)
{
    std::uint8_t* di = nullptr;
    if (MMCReadDiscInformation(context, &di, true, false)) {
        std::memset(di + 12, 0, 4);
        record.discInformation = di;
    }
    const bool discInfoUsable = di && usable(di);
    if (!discInfoUsable) {
        orbx::MakeBlankCdDiscInfo(record);
        di = record.discInformation;
        readToc(context, record);
        readSessionInfo(context, record);
        if (!record.toc)
            return false;
        di[2] = static_cast<std::uint8_t>((di[2] & ~0x01) | 0x02);
        di[4] = record.sessionInformation ? record.sessionInformation[3] : 1;
        di[5] = record.sessionInformation ? record.sessionInformation[6] : 1;
        di[6] = record.toc[3];
    }
    if (flags & kPma)
        readPma(context, record);

    // A CD unless the detection places the disc elsewhere: a DVD's layers and a BD's last
    // address are read by its own family's rules.
    record.familyName = "CD";
    record.category = 0;
    if (variant & older_drive::kAssumeCdRom) {
        setDiscType(record, kCdRom);
    } else if (!DetectDiscType(context, &record)) {
        record.familyName = "CD";
        record.category = 0;
        setDiscType(record, (di[2] & 0x03) <= 1 ? kCdR : kCdRom);
    }
    if ((di[2] & 0x03) == 0)
        return true;

    bool ok = true;
    if ((flags & (kToc | kTracks)) && !record.toc)
        ok = readToc(context, record) && ok;
    if ((flags & (kSessionInfo | kTracks)) && !record.sessionInformation)
        ok = readSessionInfo(context, record) && ok;
    if (record.toc && record.sessionInformation && record.tocCount >= 1)
        record.sessionInformation[3] =
            std::min<std::uint8_t>(record.sessionInformation[3], static_cast<std::uint8_t>(record.tocCount - 1));
    else if (!record.sessionInformation)
        orbx::MakeDefaultSessionInfo(record);

    if (!discInfoUsable || (flags & (kTracks | kFullToc))) {
        if (readFullToc(context, record) && record.fullToc) {
            record.fullToc[2] = 1;
            if (record.tocCount >= 1)
                record.fullToc[3] = std::min<std::uint8_t>(record.fullToc[3], static_cast<std::uint8_t>(record.tocCount - 1));
            for (std::uint32_t i = 0; !discInfoUsable && i < record.fullTocCount; ++i) {
                const std::uint8_t* d = record.fullToc + 4 + kFullTocBytes * i;
                if (d[3] == 0xA0 && d[1] == 0x14 && d[2] == 0) {
                    di[8] = d[9];
                    break;
                }
            }
        }
    }
    if (flags & kCdText)
        ok = readCdText(context, record) && ok;
    if ((flags & kTracks) && record.toc && record.tocCount >= 1)
        tracksFromToc(context, record, variant);
    if (flags & kCapacity)
        readCapacity(context, record);
    if (flags & kLayers)
        ReadLayerSizes(context, &record);
    return ok;
}

} // namespace

orbx::ICDInfo* ReadCDStructureOlder(DriverContext* context, std::uint32_t flags, std::uint32_t variant)
{
    return ReadStructureFramed(context, flags, [variant](DriverContext* c, std::uint32_t f, CDInfoRecord& r) {
        return fillOlder(c, f, r, variant);
    });
}

orbx::ICDInfo* ReadCDStructureMmcReader(DriverContext* context, std::uint32_t flags)
{
    return ReadCDStructureOlder(context, flags, older_drive::kMmcReaderVariant);
}

orbx::ICDInfo* ReadCDStructureScsiReader(DriverContext* context, std::uint32_t flags)
{
    return ReadCDStructureOlder(context, flags, older_drive::kScsiReaderVariant);
}
