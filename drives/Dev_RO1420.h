#pragma once
// The RO 1420 SCSI recorder: track-at-once with the write parameters of pages 0x31 (speed,
// test write) and 0x21 (track settings) by MODE SELECT(6) without PF, 0xE2 for the next
// writable address, 0xE6 to start a track, WRITE(6) at the drive's position and 0xE9 to fix;
// disc at once by the layout of 0xED with the host writing lead-in, first pregap and lead-out.
// The drive takes every 2352-byte block with the bytes of each 16-bit word swapped.
#include <cstdint>

#include "drives/ScsiDevice.h"

class Dev_RO1420 : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;
    ~Dev_RO1420() override = default;

    const std::uint32_t* getWriteSpeeds() override;                      // slot 20: always 1, 2
    // 12-byte 0xD8 of 2352-byte blocks; a recovered error counts as read.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    // READ CAPACITY (PMI) minus the next writable address; 0 when either is unknown.
    std::int32_t getFreeBlocks() override;                               // slot 35
    bool canLoadTray() override;                                         // slot 38: false
    // Page 0x31 by MODE SENSE(6); UNIT ATTENTION counts as read.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // Page 0x31 (speed, test write), or with withPage21 first that and then page 0x21; a
    // refused MODE SELECT is sent once more.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t withPage21) override;  // slot 49
    // 0xE2 with byte 2 = d, byte 3 = a | b, byte 7 = c; -1 on failure.
    std::int32_t getNextWritableAddress(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override;  // slot 58
    // Block length and track code into pages 0x31 and 0x21, then 0xE6.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override;  // slot 59
    // WRITE(6) at the drive's position, every 2352-byte block byte-swapped on the way out;
    // always synchronous, the buffer as the caller left it afterwards (for one command's worth).
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE, its status.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // 0xE9 with byte 8 = (c ? 8 : 0) | b; in a test write nothing is sent.
    std::int32_t fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t track) override;  // slot 64
    bool supportsDao() override;                                         // slot 68: true
    // 0xEE, the 12-byte block descriptor of 2352 bytes, the layout (0xED), lead-in and
    // first pregap. At most 12 tracks: the layout's length is one byte.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // The lead-out of leadOutLength blocks, then SYNCHRONIZE CACHE.
    bool endDao(TrackList* tracks) override;                             // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352
    // 0xEE: lead-in and lead-out lengths in blocks; both 0 and false on failure.
    virtual bool readLeadLengths(std::uint32_t* leadIn, std::uint32_t* leadOut);  // slot 75

    std::uint32_t leadOutLength() const { return leadOutLength_; }

    // A call carries at most this many 2352-byte blocks: the drive swaps through a 16-bit index.
    static constexpr std::int32_t kMaxBlocksPerWrite = 27;

private:
    std::int32_t sendSelect(std::uint32_t length);

    std::uint32_t leadOutLength_ = 0;
};
