#include "drives/TrackList.h"

#include <cstdio>
#include <cstring>

#include "driver/DriveTrace.h"

TrackEntry::TrackEntry() { name(0); }

TrackEntry::TrackEntry(std::int32_t n, std::int16_t m, const Msf& s, std::int32_t lengthBlocks,
                       std::int32_t pregapBlocks)
    : number(std::uint16_t(n)), mode(m), start(s), length(FramesToMsf(lengthBlocks)),
      endMsf(FramesToMsf(lengthBlocks + 150)), pregap(FramesToMsf(pregapBlocks)),
      control(m >= 1 && m <= 3 ? 4 : 0)
{
    name(n);
}

TrackEntry::TrackEntry(std::int16_t n, std::int16_t m, const Msf& s, const Msf& l, const Msf& p, const Msf& post,
                       const Msf& end)
    : number(std::uint16_t(n)), mode(m), start(s), length(l), endMsf(end), pregap(p), postgap(post),
      control(m >= 1 && m <= 3 ? 4 : 0)
{
    name(n);
}

TrackEntry::TrackEntry(const TrackEntry& other) { *this = other; }

TrackEntry& TrackEntry::operator=(const TrackEntry& other)
{
    number = other.number;
    mode = other.mode;
    start = other.start;
    length = other.length;
    endMsf = other.endMsf;
    pregap = other.pregap;
    postgap = other.postgap;
    session = other.session;
    control = other.control;
    std::memcpy(title, other.title, sizeof title);
    std::memcpy(secondTitle, other.secondTitle, sizeof secondTitle);
    return *this;
}

void TrackEntry::name(std::int32_t n)
{
    std::snprintf(title, sizeof title, "Track%02d", int(n));
    secondTitle[0] = 0;
}

TrackList::TrackList() = default;

TrackList& TrackList::operator=(const TrackList& other)
{
    if (this == &other)
        return *this;
    std::memcpy(header, other.header, sizeof header);
    count = other.count;
    for (int i = 0; i < kMaxEntries; ++i)
        entries[i] = other.entries[i];
    discMode = other.discMode;
    sessionCount = other.sessionCount;
    appendable = other.appendable;
    std::memcpy(title, other.title, sizeof title);
    std::memcpy(secondTitle, other.secondTitle, sizeof secondTitle);
    return *this;
}

TrackEntry& TrackList::entry(int index)
{
    return index < 0 || index >= count ? entries[kMaxEntries - 1] : entries[index];
}

bool TrackList::append(const TrackEntry& e)
{
    if (count >= kMaxEntries)
        return false;
    entries[count++] = e;
    return true;
}

void TrackList::setTitle(const char* text) { std::snprintf(title, sizeof title, "%s", text ? text : ""); }

void TrackList::setDiscMode(std::uint16_t mode)
{
    discMode = mode;
    if (mode != 3 && mode != 4)
        return;
    for (int i = 0; i < count; ++i) {
        if (entries[i].mode == 1) {
            entries[i].mode = 2;
            entries[i].control = 4;
        }
    }
}

Msf TrackList::getTotalLengthMsf() const
{
    std::int32_t blocks = 0;
    for (int i = 0; i < count; ++i) {
        blocks += MsfToBlocks(entries[i].length);
        if (i > 0)
            blocks += MsfToBlocks(entries[i].pregap);
    }
    return FramesToMsf(blocks);
}

bool TrackList::checkConsistency()
{
    for (int i = 0; i + 1 < count; ++i) {
        const long long end = MsfToLba(entries[i].start) + MsfToBlocks(entries[i].length);
        const long long next = MsfToLba(entries[i + 1].start) - MsfToBlocks(entries[i + 1].pregap);
        DriveTrace("TestKonsistenz; ende Track(%d): %lld, start Track(%d): %lld", i + 1, end, i + 2, next);
        if (end != next)
            return false;
    }
    return true;
}
