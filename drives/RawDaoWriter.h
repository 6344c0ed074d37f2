#pragma once
// The raw disc-at-once method of the early ATAPI recorders that take 2368-byte blocks (2352
// bytes of sector and 16 of P and Q sub-channel, page 5 write type 3, data block type 1): the
// host writes the lead-in with its table of contents, the first pregap, the Q sub-channel of
// every program-area block, the post-gap and the lead-out. One object per recorder holds the
// method's state; the recorder class sends through it.
#include <cstdint>
#include <vector>

#include "drives/ScsiDevice.h"
#include "drives/TrackList.h"

class RawDaoWriter {
public:
    // How a step ended: written, refused before anything was written, or a write of the lead-in
    // or first pregap failed (the caller then closes the track and keeps the write's text).
    enum class Outcome { Done, Failed, WriteFailed };

    explicit RawDaoWriter(ScsiDevice& device) : device_(device) {}

    bool rawMode() const { return rawMode_; }
    WriteParameters& savedParameters() { return saved_; }
    const TrackList& daoTracks() const { return daoTracks_; }
    const std::uint8_t* tocItems() const { return tocItems_; }

    // The write of count blocks at lba: a plain WRITE(10) outside raw mode; in raw mode each
    // 2352-byte block of the transfer buffer gets its Q sub-channel from daoTracks, decided per
    // block (pregap or program area), and calls of more than kMaxBlocksPerWrite blocks go out in
    // pieces of that many; such a write ends before it returns and leaves the transfer buffer
    // as it was given.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::int16_t blockSize);
    // Steps 1 to 7 of the raw prepare: page 5 for raw writing, the lead-in and the first
    // pregap. className names the class in the first trace.
    Outcome prepare(const char* className, const TrackList* tracks, std::uint32_t multisession);
    // Post-gap and lead-out after the last track of tracks, then SYNCHRONIZE CACHE.
    bool end(const TrackList* tracks);
    // Page 5 for track-at-once writing from scratch: byte 2 from the parameters, audio pause
    // 150, the track's mode and data block type, and the session bits.
    static void buildTrackPage(std::uint8_t* list, const WriteParameters& params, std::uint8_t kind, std::uint8_t mode,
                               std::uint8_t track, std::uint8_t leaveOpen);
    // Page 5 for track-at-once behind an 8-byte zero header in list (60 bytes).
    static void buildWriteParametersPage(std::uint8_t* list, const WriteParameters& params);

    // The transfer buffer holds up to this many 2368-byte blocks, and the 16-bit swap and
    // staging indices of the drives' firmware stay below 65536 bytes.
    static constexpr std::int32_t kMaxBlocksPerWrite = 27;
    static constexpr std::int32_t kRawBlockBytes = 2368;
    static constexpr std::int32_t kSectorBytes = 2352;

private:
    // n blocks of staging_ from block `first` on, expanded into the transfer buffer and sent.
    std::int32_t writeRaw(std::uint32_t lba, std::int32_t first, std::int32_t n, std::uint32_t stride);
    std::uint16_t sendWrite10(std::uint32_t lba, std::int32_t count, std::uint32_t bytes);

    ScsiDevice& device_;
    bool rawMode_ = false;
    std::uint8_t qBlock_[16] = {};
    TrackList daoTracks_;
    WriteParameters saved_{};
    // Room for the items of 99 tracks and A0, A1, A2.
    std::uint8_t tocItems_[(TrackList::kMaxEntries + 3) * 16] = {};
    std::vector<std::uint8_t> staging_;
};
