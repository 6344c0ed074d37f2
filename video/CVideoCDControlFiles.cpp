#include "video/CVideoCDControlFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orbx {

namespace {

constexpr std::uint8_t PlayListType = 0x10;
constexpr std::uint8_t EndListType = 0x1F;
constexpr std::size_t PlayListSize = 16;
constexpr std::size_t EndListSize = 8;
constexpr std::size_t PsdUnit = 8;
constexpr std::uint16_t NoOffset = 0xFFFF;
constexpr std::uint8_t OffsetMultiplier = 8;
constexpr std::uint32_t FirstSegmentFrame = 150;
constexpr double UnsetScanValue = -10000000000.0;
constexpr double RunningTimeWrap = 60000.0;

void PutBE16(std::uint8_t* at, std::uint32_t v)
{
    at[0] = std::uint8_t(v >> 8);
    at[1] = std::uint8_t(v);
}

void PutBE32(std::uint8_t* at, std::uint32_t v)
{
    PutBE16(at, v >> 16);
    PutBE16(at + 2, v);
}

std::uint16_t GetBE16(const std::uint8_t* at) { return std::uint16_t(at[0] << 8 | at[1]); }

void PutText(std::uint8_t* at, const char* text) { std::memcpy(at, text, std::strlen(text)); }

std::uint8_t Version(std::int32_t kind) { return kind == VideoCD20 ? 2 : 1; }
std::uint8_t Profile(std::int32_t kind) { return kind == VideoCD11 ? 1 : 0; }

std::uint32_t MsfFrames(const std::uint8_t* msf)
{
    auto bin = [](std::uint8_t b) { return std::uint32_t(b >> 4) * 10 + (b & 0x0F); };
    return bin(msf[0]) * 4500 + bin(msf[1]) * 75 + bin(msf[2]);
}

// A playing time d in seconds as BCD minutes, seconds and frames, each taken modulo 256.
void WriteTime(double d, std::uint8_t* out)
{
    const double whole = std::trunc(d);
    out[0] = CVideoCDControlFiles::Bcd(std::uint32_t(std::int64_t(std::trunc(d / 60))));
    out[1] = CVideoCDControlFiles::Bcd(std::uint32_t(std::int64_t(std::fmod(d, 60.0))));
    out[2] = CVideoCDControlFiles::Bcd(std::uint32_t(std::int64_t((d - whole) * 75)));
}

std::uint32_t ScanPointCount(double duration)
{
    return duration > 0 ? std::uint32_t(std::floor(2 * duration)) : 0;
}

// A packet that a player can start at: a parsed video packet with a sequence header, a GOP
// header and an I-picture.
bool IsScanPacket(const svcdmpeg::CPacketInfo& rec)
{
    return rec.IsParsedVideo() && rec.stream.video.randomAccess;
}

} // namespace

CVideoCDControlFiles::CVideoCDControlFiles() { Reset(); }

std::uint8_t CVideoCDControlFiles::Bcd(std::uint32_t value)
{
    const std::uint32_t v = value & 0xFF;
    return std::uint8_t((v / 10) * 16 + v % 10);
}

void CVideoCDControlFiles::WriteMsf(std::uint32_t frames, std::uint8_t* out)
{
    out[0] = Bcd(frames / 4500);
    out[1] = Bcd(frames % 4500 / 75);
    out[2] = Bcd(frames % 75);
}

void CVideoCDControlFiles::Reset()
{
    info_.assign(SectorSize, 0);
    std::fill_n(info_.begin() + 10, AlbumSize, ' ');
    entries_.assign(SectorSize, 0);
    psd_.clear();
    psd_.shrink_to_fit();
    tracks_.clear();
    tracks_.shrink_to_fit();
    search_.clear();
    search_.shrink_to_fit();
    scan_.clear();
    scan_.shrink_to_fit();
    highestListId_ = 0;
    ResetLot();
}

void CVideoCDControlFiles::ResetLot()
{
    lot_.assign(LotSize, 0xFF);
    PutBE16(lot_.data(), 0);
}

void CVideoCDControlFiles::WriteInfo(std::int32_t kind, const std::string& album,
                                     const Tracks& tracks, std::uint16_t volumeCount,
                                     std::uint16_t volumeNumber)
{
    info_.assign(SectorSize, 0);
    std::uint8_t* b = info_.data();
    PutText(b, IsSuperVideoCD(kind) ? "SUPERVCD" : "VIDEO_CD");
    b[8] = Version(kind);
    b[9] = Profile(kind);
    std::fill_n(b + 10, AlbumSize, ' ');
    std::memcpy(b + 10, album.data(), std::min(album.size(), AlbumSize));
    PutBE16(b + 26, volumeCount);
    PutBE16(b + 28, volumeNumber);
    if (!HasPlaybackControl(kind))
        return;
    // 13 bytes of PAL bits hold 104 tracks, more than a disc can carry.
    for (std::size_t k = 0; k < tracks.size() && k < 13 * 8; ++k)
        if (tracks[k].pal)
            b[30 + k / 8] |= std::uint8_t(1u << (k % 8));
    PutBE32(b + 44, std::uint32_t(psd_.size()));
    WriteMsf(FirstSegmentFrame, b + 48);
    b[51] = OffsetMultiplier;
    PutBE16(b + 52, highestListId_);
    PutBE16(b + 54, 0);
}

void CVideoCDControlFiles::WriteEntries(std::int32_t kind, const Tracks& tracks)
{
    entries_.assign(SectorSize, 0);
    std::uint8_t* b = entries_.data();
    PutText(b, "ENTRYVCD");
    b[8] = Version(kind);
    b[9] = Profile(kind);
    constexpr std::size_t First = 12, Size = 4, Capacity = (SectorSize - First) / Size;
    std::size_t count = 0;
    for (std::size_t k = 0; k < tracks.size() && count < Capacity; ++k) {
        std::uint8_t entry[Size];
        entry[0] = Bcd(std::uint32_t(k + 2));
        WriteLbaMsf(tracks[k].start, entry + 1);
        const std::uint32_t frames = tracks[k].start + 150;
        // Sorted by address; an equal address goes after the entries that hold it already.
        std::size_t at = 0;
        while (at < count && MsfFrames(b + First + Size * at + 1) <= frames)
            ++at;
        std::memmove(b + First + Size * (at + 1), b + First + Size * at, Size * (count - at));
        std::memcpy(b + First + Size * at, entry, Size);
        ++count;
    }
    PutBE16(b + 10, std::uint32_t(count));
}

void CVideoCDControlFiles::WritePlaybackControl(const Tracks& tracks)
{
    psd_.clear();
    highestListId_ = 0;
    const std::uint32_t n = std::uint32_t(tracks.size());
    // List ids stand provisionally in the link fields; FinalizePlaybackControl turns them
    // into offsets once the LOT knows where every list lies.
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint8_t list[PlayListSize] = {};
        list[0] = PlayListType;
        list[1] = 1;
        PutBE16(list + 2, k + 1);
        PutBE16(list + 4, k);
        PutBE16(list + 6, k + 2);
        PutBE16(list + 8, n + 1);
        const double wait = std::clamp(tracks[k].waitTime, 0.0, 255.0);
        list[12] = std::uint8_t(std::trunc(wait + 0.5));
        PutBE16(list + 14, k + 2);
        psd_.insert(psd_.end(), list, list + PlayListSize);
        highestListId_ = std::max<std::uint16_t>(highestListId_, std::uint16_t(k + 1));
    }
    const std::uint8_t end[EndListSize] = {EndListType};
    psd_.insert(psd_.end(), end, end + EndListSize);
    FinalizePlaybackControl();
}

void CVideoCDControlFiles::FinalizePlaybackControl()
{
    ResetLot();
    auto units = [&](std::size_t at) { return std::size_t(2 * psd_[at + 1] + 21) / PsdUnit; };
    auto isPlayList = [&](std::size_t at) {
        return at + PlayListSize <= psd_.size() && psd_[at] == PlayListType;
    };
    std::size_t at = 0;
    for (; isPlayList(at); at += units(at) * PsdUnit)
        PutBE16(&lot_[2 * GetBE16(&psd_[at + 2])], std::uint32_t(at / PsdUnit));
    const std::uint16_t endOffset = std::uint16_t(at / PsdUnit);
    for (at = 0; isPlayList(at); at += units(at) * PsdUnit) {
        for (std::size_t field : {4, 6, 8}) {
            const std::uint16_t id = GetBE16(&psd_[at + field]);
            std::uint16_t offset;
            if (id > highestListId_)
                offset = endOffset;
            else if (id == 0)
                offset = NoOffset;
            else
                offset = GetBE16(&lot_[2 * id]);
            PutBE16(&psd_[at + field], offset);
        }
    }
}

void CVideoCDControlFiles::WriteTracksFile(const Tracks& tracks)
{
    const std::size_t n = tracks.size();
    tracks_.assign(11 + 4 * n, 0);
    std::uint8_t* b = tracks_.data();
    PutText(b, "TRACKSVD");
    b[8] = 1;
    b[10] = std::uint8_t(n);
    for (std::size_t k = 0; k < n; ++k) {
        const VideoCDTrackFacts& t = tracks[k];
        WriteTime(t.duration, b + 11 + 3 * k);
        std::uint8_t contents = std::uint8_t(std::min<std::uint32_t>(t.audioStreams, 2));
        if (t.hasVideo)
            contents |= 0x0C;
        if (t.hasVideo && t.svcdPal)
            contents |= 0x10;
        b[11 + 3 * n + k] = contents;
    }
}

void CVideoCDControlFiles::FillScanGaps(Bytes& file, std::size_t base,
                                        const std::vector<bool>& set, std::size_t from,
                                        std::size_t to)
{
    auto copy = [&](std::size_t dst, std::size_t src) {
        std::memcpy(&file[base + 3 * dst], &file[base + 3 * src], 3);
    };
    std::size_t first = from;
    while (first < to && !set[first])
        ++first;
    if (first == to) {
        // No set point in the range: take the last one before it, or else the first after
        // it, so that every point stays an address inside the table.
        std::size_t source = from;
        while (source > 0 && !set[source - 1])
            --source;
        if (source > 0)
            source -= 1;
        else {
            source = to;
            while (source < set.size() && !set[source])
                ++source;
            if (source == set.size())
                return;
        }
        for (std::size_t i = from; i < to; ++i)
            copy(i, source);
        return;
    }
    for (std::size_t i = from; i < first; ++i)
        copy(i, first);
    std::size_t a = first;
    while (true) {
        std::size_t b = a + 1;
        while (b < to && !set[b])
            ++b;
        if (b == to) {
            for (std::size_t i = a + 1; i < to; ++i)
                copy(i, a);
            return;
        }
        const std::size_t m = (a + b) / 2;
        for (std::size_t i = a + 1; i < m; ++i)
            copy(i, a);
        for (std::size_t i = std::max(m, a + 1); i < b; ++i)
            copy(i, b);
        a = b;
    }
}

bool CVideoCDControlFiles::WriteSearchAndScanData(const Tracks& tracks)
{
    const std::size_t n = tracks.size();
    std::vector<std::size_t> first(n + 1, 0); // c(k): each track's first scan point
    for (std::size_t k = 0; k < n; ++k)
        first[k + 1] = first[k] + ScanPointCount(tracks[k].duration);
    const std::size_t points = first[n];
    // Both files count the points in 16 bits, and SCANDATA.DAT finds each track's first one
    // by a 16-bit byte offset: a longer disc cannot be described.
    if (points > 0xFFFF || (n > 0 && 3 * first[n - 1] > 0xFFFF)) {
        search_.clear();
        scan_.clear();
        return false;
    }

    search_.assign(13 + 3 * points, 0);
    PutText(search_.data(), "SEARCHSV");
    search_[8] = 1;
    PutBE16(&search_[10], std::uint32_t(points));
    search_[12] = 1; // half seconds
    constexpr std::size_t SearchBase = 13;

    scan_.assign(18 + 6 * n + 3 * points, 0);
    std::uint8_t* s = scan_.data();
    PutText(s, "SCAN_VCD");
    s[8] = 1;
    PutBE16(s + 10, std::uint32_t(points));
    PutBE16(s + 12, std::uint32_t(n));
    double running = 0;
    for (std::size_t k = 0; k < n; ++k) {
        running += tracks[k].duration;
        std::uint8_t* at = s + 16 + 3 * k;
        const double whole = std::trunc(running);
        at[0] = Bcd(std::uint32_t(std::int64_t(std::trunc(running / 60)) & 0xFF));
        at[1] = Bcd(std::uint32_t(std::int64_t(std::fmod(running, 60.0))));
        at[2] = Bcd(std::uint32_t(std::int64_t((running - whole) * 75)));
        if (running >= RunningTimeWrap)
            running -= RunningTimeWrap;
        std::uint8_t* track = s + 18 + 3 * n + 3 * k;
        track[0] = Bcd(std::uint32_t(k + 2));
        PutBE16(track + 1, std::uint32_t(3 * first[k]));
    }
    const std::size_t scanBase = 18 + 6 * n;

    std::vector<double> values(points, UnsetScanValue);
    bool counted = false;
    for (std::size_t k = 0; k < n; ++k) {
        const VideoCDTrackFacts& t = tracks[k];
        if (!t.packets)
            continue;
        const auto& recs = *t.packets;
        const std::size_t begin = t.leadingEmpty;
        const std::size_t count = std::min<std::size_t>(t.packetCount, recs.size());
        const std::size_t end = count >= t.trailingEmpty ? count - t.trailingEmpty : 0;
        if (begin >= end)
            continue;
        // Times count from the track's first non-empty packet, so a source whose clock starts
        // late (multiplexers often start near 0.4 s, cut streams anywhere) keeps its points.
        const double origin = recs[begin].time;
        for (std::size_t p = begin; p < end; ++p) {
            if (!IsScanPacket(recs[p]))
                continue;
            counted = true;
            const double t2 = recs[p].time - origin;
            if (t2 < 0)
                continue;
            const double value = double(first[k]) * 0.5 + t2;
            const std::size_t j = first[k] + std::size_t(std::trunc(2 * t2));
            const std::uint32_t sector = t.start + t.frontFill + std::uint32_t(p);
            for (std::size_t index : {j, j + 1}) {
                if (index >= first[k + 1])
                    continue;
                const double centre = double(index) * 0.5;
                if (std::fabs(value - centre) < std::fabs(values[index] - centre)) {
                    values[index] = value;
                    WriteLbaMsf(sector, &search_[SearchBase + 3 * index]);
                    WriteLbaMsf(sector, &scan_[scanBase + 3 * index]);
                }
            }
        }
    }
    if (!counted)
        return false;

    std::vector<bool> set(points);
    for (std::size_t j = 0; j < points; ++j)
        set[j] = values[j] != UnsetScanValue;
    for (std::size_t k = 0; k < n; ++k)
        FillScanGaps(scan_, scanBase, set, first[k], first[k + 1]);
    FillScanGaps(search_, SearchBase, set, 0, points);
    return true;
}

} // namespace orbx
