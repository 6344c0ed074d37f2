#pragma once
// The drive classes' description of a CD's tracks, read from a disc or about to be written:
// up to 100 entries with minute/second/frame addresses, the disc mode and two disc texts.
#include <cstdint>

#include "drives/MsfAddress.h"

struct TrackEntry {
    std::uint16_t number = 0;
    std::int16_t mode = 0;  // 1 mode-1 data, 2 and 3 mode-2 data, 15 audio, 0 unset
    // The TOC readers store an address triple; the disc-at-once list builder the block
    // address as a count triple.
    Msf start{0, 2, 0};
    Msf length;   // count
    Msf endMsf;   // the length plus 150 blocks
    Msf pregap;   // count
    Msf postgap;  // count
    std::uint16_t session = 1;
    char title[80] = {};
    char secondTitle[80] = {};
    std::uint16_t control = 0;  // 4 for data (modes 1 to 3)

    TrackEntry();
    TrackEntry(std::int32_t number, std::int16_t mode, const Msf& start, std::int32_t lengthBlocks,
               std::int32_t pregapBlocks);
    TrackEntry(std::int16_t number, std::int16_t mode, const Msf& start, const Msf& length, const Msf& pregap,
               const Msf& postgap, const Msf& endMsf);
    TrackEntry(const TrackEntry& other);
    TrackEntry& operator=(const TrackEntry& other);

    std::int16_t getMode() const { return mode; }

private:
    void name(std::int32_t n);
};

class TrackList {
public:
    static constexpr int kMaxEntries = 100;

    TrackList();
    TrackList(const TrackList&) = default;
    TrackList& operator=(const TrackList& other);

    // An index below 0 or not below count gives the last element (99): the operations that
    // adjust the entry before the first track write there in an unfilled list.
    TrackEntry& entry(int index);
    // Appends; false when the list is full.
    bool append(const TrackEntry& entry);

    void setTitle(const char* text);
    // Modes 3 and 4 turn every mode-1 entry into mode 2 (data control).
    void setDiscMode(std::uint16_t mode);
    // Every entry's length plus the pregap of every entry but the first.
    Msf getTotalLengthMsf() const;
    // Each track ends where the next one's pregap begins; every pair is traced.
    bool checkConsistency();

    std::uint32_t header[5] = {};
    std::int16_t count = 0;
    TrackEntry entries[kMaxEntries];
    std::uint16_t discMode = 0;
    std::uint16_t sessionCount = 1;
    std::uint8_t appendable = 0;
    char title[100] = {};
    char secondTitle[100] = {};
};
