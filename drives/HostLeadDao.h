#pragma once
// The disc-at-once method of the recorders that take a disc layout by vendor command 0xED:
// 0xEE gives the lengths of lead-in and lead-out, the layout names every track's first and
// last block, and the host writes the lead-in, the first pregap and, at the end, the lead-out
// itself as 2352-byte blocks. The recorder classes differ in the CDB length, how the layout
// counts its addresses, the piece sizes and what they send in between; this holds the steps
// they share, sent through the recorder's own slots.
#include <cstdint>

#include "drives/ScsiDevice.h"
#include "drives/TrackList.h"

class HostLeadDao {
public:
    struct Form {
        int cdbLength = 10;             // of 0xEE and 0xED
        std::int32_t layoutBase = 150;  // added to MsfToLba(start) in the layout's addresses
        std::uint8_t audioType = 0;     // entry byte 2 of an audio track (data tracks: 4)
        bool rawDiscMode = false;       // 0xED byte 6 the list's disc mode itself, not its code
        std::int32_t leadInPiece = 10;  // blocks a lead-in write carries
        std::int32_t pregapPiece = 1;   // blocks a first-pregap write carries
        bool leadInAtZero = true;       // the lead-in's writes name address 0 (the drive places them)
        bool traceLeadIn = false;       // " Adr: %ld" with the address of every lead-in write
    };
    // How a step ended: done, refused before anything was written, or a write failed (the
    // caller then closes the track and keeps the write's error text).
    enum class Outcome { Done, Refused, WriteFailed };

    // The layout's length travels in one CDB byte: 12 entries of 20 bytes at most.
    static constexpr int kMaxTracks = 12;
    static constexpr std::uint32_t kBlockBytes = 2352;

    HostLeadDao(ScsiDevice& device, const Form& form) : device_(device), form_(form) {}

    // 0xEE: the lengths in blocks; both 0 and false when the drive refuses it.
    bool readLeadLengths(std::uint32_t* leadIn, std::uint32_t* leadOut);
    // One 20-byte entry per track (byte 1 = 20, byte 2 the track type, first block at 12-15,
    // the block after the track at 16-19), sent by 0xED with the disc mode in byte 6. The
    // caller has checked that the list holds 1 to kMaxTracks tracks.
    bool sendLayout(const TrackList& tracks);
    // The lead-in of leadIn blocks from -150 - leadIn, then the first pregap from -150 to -1:
    // blocks of a data first track carry the sync pattern, their time in BCD and the track's
    // mode, and the first block of every pregap write also the form-2 sub-header and its EDC
    // bytes. An audio first track's lead-in carries only the time, and its pregap is silence.
    Outcome writeLeadInAndPregap(const TrackEntry& first, std::uint32_t leadIn);
    // length blocks of zeros from the block after the last track, in pieces of `piece`.
    Outcome writeLeadOut(const TrackList& tracks, std::uint32_t length, std::int32_t piece);
    // The end of a disc-at-once prepare: writeLeadInAndPregap, and after a refused write the
    // track is closed with the write's error text kept.
    bool startWriting(const TrackEntry& first, std::uint32_t leadIn);
    // The recorders' endDao: the lead-out (a refused write closes the track, keeping its
    // error text), then SYNCHRONIZE CACHE, which closes the disc.
    bool finish(const TrackList* tracks, std::uint32_t leadOut, std::int32_t piece);

    // The block after the track's last one, as a logical block address.
    static std::int32_t endOf(const TrackEntry& track);

private:
    ScsiDevice& device_;
    Form form_;
};
