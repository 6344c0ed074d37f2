#include "video/DVDVideoNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orbx {

namespace {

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

std::uint32_t sectorsFor(std::uint64_t bytes)
{
    return std::uint32_t((bytes + kDVDSectorBytes - 1) / kDVDSectorBytes);
}

// An IFO grown by whole zeroed sectors; a table's sector is the count before its append.
class IFOBuffer {
public:
    std::uint32_t Append(std::uint64_t bytes)
    {
        const std::uint32_t at = sectors();
        bytes_.resize(bytes_.size() + std::size_t(std::max<std::uint32_t>(sectorsFor(bytes), 1)) * kDVDSectorBytes, 0);
        return at;
    }
    std::uint8_t* At(std::uint32_t sector, std::size_t offset = 0)
    {
        return bytes_.data() + std::size_t(sector) * kDVDSectorBytes + offset;
    }
    std::uint32_t sectors() const { return std::uint32_t(bytes_.size() / kDVDSectorBytes); }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// Program chain commands of the DVD-video virtual machine (8 bytes each).
using Command = std::uint8_t[8];

std::uint8_t bcd(std::uint32_t v)
{
    return std::uint8_t(((v / 10) % 10) << 4 | v % 10);
}

std::uint32_t basePacks(const DVDTitleSetPlan& set, const std::vector<DVDSourceFacts>& sources, std::size_t chapter)
{
    std::uint32_t q = 0;
    for (std::size_t i = 0; i < chapter; ++i)
        q += sources[std::size_t(set.chapters[i].source)].packs;
    return q;
}

const DVDSourceFacts& sourceOf(const DVDTitleSetPlan& set, const std::vector<DVDSourceFacts>& sources, std::size_t i)
{
    return sources[std::size_t(set.chapters[i].source)];
}

// VTS_PGCI: one program chain, one program and one cell per chapter.
void WriteProgramChains(std::uint8_t* t, std::int32_t index, const DVDTitleSetPlan& set,
                        const std::vector<DVDSourceFacts>& sources)
{
    const std::size_t n = set.chapters.size();
    const DVDSourceFacts& first = sourceOf(set, sources, 0);
    put16(t, 1);
    t[8] = 0x81;
    put32(t + 12, 16);
    std::uint8_t* pgc = t + 16;
    // A program per chapter, each of one cell: the program map below starts program i at
    // cell i + 1.
    pgc[2] = std::uint8_t(n);
    pgc[3] = std::uint8_t(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        total += sourceOf(set, sources, i).duration;
        if (set.chapters[i].stillTime >= 0)
            total += set.chapters[i].stillTime;
    }
    put32(pgc + 4, SecondsToDVDTime(total, DVDFrameRate(first.height)));
    for (std::size_t k = 0; k < std::min(first.audio.size(), kDVDMaxAudioStreams); ++k)
        put16(pgc + 0x0C + 2 * k, 0x8000);
    for (int k = 0; k < 16; ++k) {
        static const std::uint8_t entry[4] = {0x00, 0x10, 0x80, 0x80};
        std::memcpy(pgc + 0xA4 + 4 * k, entry, 4);
    }
    const std::uint32_t commands = 0xEC, programMap = 0x104;
    const std::uint32_t cellPlayback = programMap + std::uint32_t((n + 1) & ~std::size_t(1));
    const std::uint32_t cellPosition = cellPlayback + 24 * std::uint32_t(n);
    put16(pgc + 0xE4, commands);
    put16(pgc + 0xE6, programMap);
    put16(pgc + 0xE8, cellPlayback);
    put16(pgc + 0xEA, cellPosition);

    // After the title: GPRM1 = the set's number, then back to the video manager's menu.
    put16(pgc + commands + 2, 2);
    put16(pgc + commands + 6, 0x17);
    const Command post[2] = {{0x71, 0x00, 0x00, 0x01, 0x00, std::uint8_t(index + 1), 0x00, 0x00},
                             {0x30, 0x08, 0x00, 0x01, 0x01, 0xC0, 0x00, 0x00}};
    std::memcpy(pgc + commands + 8, post, sizeof post);

    for (std::size_t i = 0; i < n; ++i) {
        pgc[programMap + i] = std::uint8_t(i + 1);
        const DVDSourceFacts& s = sourceOf(set, sources, i);
        const std::uint32_t base = basePacks(set, sources, i);
        std::uint8_t* cell = pgc + cellPlayback + 24 * i;
        if (set.chapters[i].stillTime >= 0)
            cell[2] = std::uint8_t(std::min(set.chapters[i].stillTime, 255.0));
        put32(cell + 4, SecondsToDVDTime(s.duration, DVDFrameRate(s.height)));
        put32(cell + 8, base);
        const std::uint32_t lastNav = s.navPacks.empty() ? std::uint32_t(-1) : s.navPacks.back();
        put32(cell + 16, lastNav + base);
        put32(cell + 20, base + s.packs - 1);
        std::uint8_t* position = pgc + cellPosition + 4 * i;
        put16(position, std::uint32_t(i + 1));
        position[3] = 1;
    }
    put32(t + 4, 16 + cellPosition + 4 * std::uint32_t(n) - 1);
}

// VTS_TMAPTI: one entry a second, the first VOBU that starts in it; gaps filled from the
// neighbours; the last entry of each chapter marked.
std::uint64_t WriteTimeMap(IFOBuffer& ifo, DVDTitleSetIFO& out, const DVDTitleSetPlan& set,
                           const std::vector<DVDSourceFacts>& sources)
{
    std::vector<std::uint32_t> secs;
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < set.chapters.size(); ++i) {
        secs.push_back(std::uint32_t(std::floor(sourceOf(set, sources, i).duration + 0.5)));
        total += secs.back();
    }
    out.timeMapSector = ifo.Append(16 + 4 * std::uint64_t(total));
    std::uint8_t* t = ifo.At(out.timeMapSector);
    put16(t, 1);
    put32(t + 4, 4 * total + 15);
    put32(t + 8, 12);
    t[12] = 1;
    put16(t + 14, total);
    std::uint8_t* entries = t + 16;

    std::vector<double> taken(total, -1.0);
    std::vector<std::uint32_t> entry(total, 0);
    std::uint64_t vobus = 0;
    std::uint32_t b = 0;
    for (std::size_t i = 0; i < set.chapters.size(); ++i) {
        const DVDSourceFacts& s = sourceOf(set, sources, i);
        const std::uint32_t q = basePacks(set, sources, i);
        const std::uint32_t end = b + secs[i];
        for (std::size_t j = 0; j < s.navPacks.size(); ++j) {
            ++vobus;
            const double r = s.navTimes[j] - s.firstPackTime;
            const double slot = double(b) + std::floor(r);
            if (slot < double(b) || slot >= double(end))
                continue;
            const auto k = std::size_t(slot);
            if (taken[k] < 0) {
                taken[k] = r;
                entry[k] = s.navPacks[j] + q;
            }
        }
        // Fill the slots no VOBU started in.
        std::int64_t previous = -1;
        for (std::uint32_t k = b; k < end; ++k) {
            if (taken[k] < 0)
                continue;
            if (previous < 0) {
                for (std::uint32_t e = b; e < k; ++e)
                    entry[e] = entry[k];
            } else {
                const auto a = std::uint32_t(previous);
                for (std::uint32_t e = a + 1; e < k; ++e)
                    entry[e] = e < (a + k) / 2 ? entry[a] : entry[k];
            }
            previous = k;
        }
        if (previous >= 0)
            for (std::uint32_t e = std::uint32_t(previous) + 1; e < end; ++e)
                entry[e] = entry[std::size_t(previous)];
        if (end > b)
            entry[end - 1] |= 0x80000000u;
        b = end;
    }
    for (std::uint32_t k = 0; k < total; ++k)
        put32(entries + 4 * k, entry[k]);
    return vobus;
}

} // namespace

std::int32_t DVDFrameRate(std::int32_t height)
{
    return height == 576 || height == 288 ? 25 : 30;
}

std::uint32_t SecondsToDVDTime(double seconds, std::int32_t frameRate)
{
    const double hours = std::floor(seconds / 3600.0);
    const double r = std::fmod(seconds, 3600.0);
    const double minutes = std::floor(r / 60.0);
    const double r2 = std::fmod(r, 60.0);
    const double whole = std::floor(r2);
    const double frames = std::floor((r2 - whole) * frameRate);
    const std::uint8_t frameFlag = frameRate == 30 ? 0xC0 : 0x40;
    return std::uint32_t(bcd(std::uint32_t(hours))) << 24 | std::uint32_t(bcd(std::uint32_t(minutes))) << 16 |
           std::uint32_t(bcd(std::uint32_t(whole))) << 8 | std::uint32_t(bcd(std::uint32_t(frames)) | frameFlag);
}

void WriteStreamAttributes(std::uint8_t* out, const DVDSourceFacts& s)
{
    const bool pal = s.height == 576 || s.height == 288;
    std::uint8_t video = s.videoIso13818Pack ? 0x40 : 0x00;
    if (pal)
        video |= 0x10;
    if (std::fabs(s.aspect - 0.5625) < 0.05)
        video |= 0x0C;
    out[0] = video | 0x03;
    if (s.width == 720)
        out[1] = 0x00;
    else if (s.width == 704)
        out[1] = 0x04;
    else
        out[1] = s.height == 288 || s.height == 240 ? 0x0C : 0x08;
    const std::size_t count = std::min(s.audio.size(), kDVDMaxAudioStreams);
    out[2] = 0;
    out[3] = std::uint8_t(count);
    for (std::size_t k = 0; k < count; ++k) {
        const DVDAudioStreamFacts& a = s.audio[k];
        std::uint8_t* p = out + 4 + 8 * k;
        p[1] = std::uint8_t((a.channels - 1) & 3);
        switch (a.coding) {
        case DVDAudioCoding::MPEG: p[0] = a.iso13818Pack ? 0x60 : 0x40; break;
        case DVDAudioCoding::AC3: p[0] = 0x00; break;
        case DVDAudioCoding::LPCM: p[0] = 0x80; break;
        case DVDAudioCoding::Other: break;
        }
    }
}

std::string CheckDVDTitleSets(const std::vector<DVDTitleSetPlan>& sets, const std::vector<DVDSourceFacts>& sources)
{
    if (sources.empty())
        return "no source";
    if (sources.size() > kDVDMaxSources)
        return "more than 98 sources";
    if (sets.empty())
        return "no title set";
    if (sets.size() > kDVDMaxTitleSets)
        return "more than 99 title sets";
    for (const DVDTitleSetPlan& set : sets) {
        if (set.chapters.empty())
            return "a title set without chapters";
        if (set.chapters.size() > kDVDMaxChapters)
            return "more than 9 chapters in a title set";
        for (const DVDChapterPlan& c : set.chapters) {
            if (c.source < 0 || std::size_t(c.source) >= sources.size())
                return "a chapter of an unknown source";
            const DVDSourceFacts& s = sources[std::size_t(c.source)];
            if (s.navPacks.empty() || s.navPacks.size() != s.navTimes.size())
                return "a chapter whose source has no NAV pack";
            if (s.packs == 0)
                return "a chapter of an empty source";
        }
        // The time map has an entry for every second of the set, counted in 16 bits.
        std::uint64_t seconds = 0;
        for (const DVDChapterPlan& c : set.chapters)
            seconds += std::uint64_t(std::floor(sources[std::size_t(c.source)].duration + 0.5));
        if (seconds > 0xFFFF)
            return "a title set longer than its time map can count";
    }
    return {};
}

DVDTitleSetIFO BuildTitleSetIFO(std::int32_t index, const DVDTitleSetPlan& set, const std::vector<DVDSourceFacts>& sources)
{
    DVDTitleSetIFO out;
    IFOBuffer ifo;
    const std::uint32_t mat = ifo.Append(kDVDSectorBytes);

    // VTS_PTT_SRPT: one title whose parts (chapters) are the programs of chain 1, one a
    // chapter, as the title search table counts them.
    const std::size_t n = set.chapters.size();
    std::uint8_t* ptt = ifo.At(ifo.Append(12 + 4 * n));
    put16(ptt, 1);
    put32(ptt + 4, std::uint32_t(12 + 4 * n - 1));
    put32(ptt + 8, 12);
    for (std::size_t i = 0; i < n; ++i) {
        put16(ptt + 12 + 4 * i, 1);
        put16(ptt + 14 + 4 * i, std::uint32_t(i + 1));
    }

    const std::uint32_t pgci = ifo.Append(kDVDSectorBytes);
    WriteProgramChains(ifo.At(pgci), index, set, sources);
    out.vobuCount = WriteTimeMap(ifo, out, set, sources);

    // VTS_C_ADT: each chapter's VOB is one cell.
    out.cellAddressSector = ifo.Append(8 + 12 * n);
    std::uint8_t* adt = ifo.At(out.cellAddressSector);
    put16(adt, std::uint32_t(n));
    put32(adt + 4, 12 * std::uint32_t(n) + 7);
    std::uint64_t packs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t first = basePacks(set, sources, i);
        std::uint8_t* e = adt + 8 + 12 * i;
        put16(e, std::uint32_t(i + 1));
        e[2] = 1;
        put32(e + 4, first);
        put32(e + 8, first + sourceOf(set, sources, i).packs - 1);
        packs += sourceOf(set, sources, i).packs;
    }

    // VTS_VOBU_ADMAP: every NAV pack of the set in order.
    out.vobuMapSector = ifo.Append(4 * out.vobuCount + 4);
    std::uint8_t* map = ifo.At(out.vobuMapSector);
    put32(map, std::uint32_t(4 * out.vobuCount + 3));
    std::size_t at = 4;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t q = basePacks(set, sources, i);
        for (std::uint32_t nav : sourceOf(set, sources, i).navPacks) {
            put32(map + at, nav + q);
            at += 4;
        }
    }

    out.sectors = ifo.sectors();
    out.size = 2 * std::uint64_t(out.sectors) + packs;
    std::uint8_t* m = ifo.At(mat);
    std::memcpy(m, "DVDVIDEO-VTS", 12);
    put32(m + 0x0C, std::uint32_t(out.size - 1));
    put32(m + 0x1C, out.sectors - 1);
    put16(m + 0x20, 0x0011);
    put32(m + 0x80, 0x7FF);
    put32(m + 0xC4, out.sectors);
    put32(m + 0xC8, 1);
    put32(m + 0xCC, pgci);
    put32(m + 0xD4, out.timeMapSector);
    put32(m + 0xE0, out.cellAddressSector);
    put32(m + 0xE4, out.vobuMapSector);
    WriteStreamAttributes(m + 0x200, sourceOf(set, sources, 0));
    out.bytes = ifo.Take();
    return out;
}

std::vector<std::uint8_t> BuildVideoManagerIFO(const std::vector<DVDTitleSetPlan>& sets,
                                               std::vector<DVDTitleSetIFO>& ifos,
                                               const std::vector<DVDSourceFacts>& sources)
{
    const auto n = std::uint32_t(sets.size());
    const std::uint64_t attributeBytes = 8 + 780 * std::uint64_t(n);
    // The tables' sectors come first: the title search table needs the IFO's length.
    const std::uint32_t sectors = 3 + sectorsFor(attributeBytes);
    IFOBuffer ifo;
    const std::uint32_t mat = ifo.Append(kDVDSectorBytes);

    // TT_SRPT: one title per title set, the sets one after another behind the manager's
    // IFO and its backup.
    std::uint8_t* tt = ifo.At(ifo.Append(8 + 12 * std::uint64_t(n)));
    put16(tt, n);
    put32(tt + 4, 12 * n + 7);
    std::uint64_t start = 2 * std::uint64_t(sectors);
    for (std::uint32_t i = 0; i < n; ++i) {
        ifos[i].startSector = start;
        std::uint8_t* e = tt + 8 + 12 * i;
        e[1] = 1;
        put16(e + 2, std::uint32_t(sets[i].chapters.size()));
        e[6] = std::uint8_t(i + 1);
        e[7] = 1;
        put32(e + 8, std::uint32_t(start));
        start += ifos[i].size;
    }

    // VMGM_PGCI_UT: one menu chain of commands only that starts the title set whose number
    // the title's post command left in GPRM1, or title 1.
    const std::uint32_t menuCommands = 2 * n + 2;
    const std::uint32_t pgcBytes = 0xEC + 8 + 8 * menuCommands;
    const std::uint32_t unitBytes = 16 + pgcBytes;
    const std::uint32_t tableBytes = 16 + unitBytes;
    std::uint8_t* ut = ifo.At(ifo.Append(tableBytes));
    put16(ut, 1);
    put32(ut + 4, tableBytes - 1);
    put16(ut + 8, 0xFFFF);
    put32(ut + 12, 16);
    std::uint8_t* unit = ut + 16;
    put16(unit, 1);
    put32(unit + 4, unitBytes - 1);
    put32(unit + 12, 16);
    std::uint8_t* menu = unit + 16;
    menu[7] = 0x40;
    put16(menu + 0xE4, 0xEC);
    std::uint8_t* cmd = menu + 0xEC;
    put16(cmd, menuCommands);
    put16(cmd + 6, menuCommands * 8 + 7);
    std::uint8_t* c = cmd + 8;
    for (std::uint32_t i = 0; i < n; ++i, c += 16) {
        const Command set[2] = {{0x71, 0x00, 0x00, 0x02, 0x00, std::uint8_t(i), 0x00, 0x00},
                                {0x30, 0x22, 0x00, 0x00, 0x00, std::uint8_t(i + 1), 0x01, 0x02}};
        std::memcpy(c, set, sizeof set);
    }
    const Command tail[2] = {{0x71, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00},
                             {0x30, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
    std::memcpy(c, tail, sizeof tail);

    // VMG_VTS_ATRT: the attributes of each set's first chapter.
    std::uint8_t* at = ifo.At(ifo.Append(attributeBytes));
    put16(at, n);
    put32(at + 4, std::uint32_t(attributeBytes - 1));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t offset = 8 + 4 * n + 776 * i;
        put32(at + 8 + 4 * i, offset);
        std::uint8_t* record = at + offset;
        put32(record, 0x307);
        WriteStreamAttributes(record + 0x108, sourceOf(sets[i], sources, 0));
    }

    std::uint8_t* m = ifo.At(mat);
    std::memcpy(m, "DVDVIDEO-VMG", 12);
    put32(m + 0x0C, 2 * ifo.sectors() - 1);
    put32(m + 0x1C, ifo.sectors() - 1);
    put16(m + 0x20, 0x0011);
    put16(m + 0x26, 1);
    put16(m + 0x28, 1);
    m[0x2A] = 1;
    put16(m + 0x3E, n);
    std::memcpy(m + 0x40, "VORTANIX", 8);
    put32(m + 0x80, 0x4FB);
    put32(m + 0x84, 0x400);
    put32(m + 0xC4, 1);
    put32(m + 0xC8, 2);
    put32(m + 0xD0, 3);
    // The first-play chain: jump to title 1.
    std::uint8_t* firstPlay = m + 0x400;
    firstPlay[7] = 0x40;
    put16(firstPlay + 0xE4, 0xEC);
    put16(firstPlay + 0xEC, 1);
    put16(firstPlay + 0xF2, 0x000F);
    const Command jump = {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    std::memcpy(firstPlay + 0xF4, jump, sizeof jump);
    return ifo.Take();
}

} // namespace orbx
