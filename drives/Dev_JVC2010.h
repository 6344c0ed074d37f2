#pragma once
// The JVC 2010 line of SCSI recorders: each piece of a track is described to the drive before
// it is written (0xB3 sets the block range, 0xC2 the P flag, Q control, track and index), the
// table of contents goes to the drive as 5-byte items by 0xC2, and 0xE3 fixes the disc.
// Write parameters live in the 6-byte mode pages.
#include <cstdint>

#include "drives/MsfAddress.h"
#include "drives/ScsiDevice.h"

class Dev_JVC2010 : public ScsiDevice {
public:
    explicit Dev_JVC2010(ScsiManager* manager);
    ~Dev_JVC2010() override;

    // The registry's list, else 1, 2.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 2
    // 0xD8 of count blocks, 2368 bytes each with sub-channel, else 2352.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t withSubchannel) override;  // slot 34
    std::int32_t getFreeBlocks() override;                               // slot 35
    std::uint32_t getMaxBlocks() override;                               // slot 36
    std::uint32_t getLastSessionStart(std::uint32_t* lba) override;      // slot 37
    // 0xE7; sense key 6 counts as done; always 0.
    std::uint16_t loadTray() override;                                   // slot 41
    bool queryFlag46() override;                                         // slot 46: false
    bool queryFlag47() override;                                         // slot 47: true
    // MODE SENSE(6) of all pages, 96 bytes.
    std::int32_t getWriteParameters(std::uint32_t pageControl, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    std::int32_t readTocEntry(std::uint8_t track) override;              // slot 55
    // The kept address while tracks are written, else from the disc's full TOC.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // Limits and subcodes of pregap, first block and rest, the TOC item, and the pregap itself.
    // blocks is the track's length, address its first block.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t blocks, std::int32_t address, std::uint8_t, std::uint8_t) override;  // slot 59
    // Nothing is read: the drive verifies as it writes.
    void verifyTrack(DC_File* file, std::uint8_t track, std::uint16_t blockSize) override;  // slot 61
    // WRITE(10) with byte 9 = 0x80 while more of the track follows.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // 470 s for the drive to settle, then 0xE1.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // The TOC items with A0, A1 and A2 by 0xC2, then 0xE3 (byte 5 = 0x80 unless noFlag).
    std::int32_t fixation(std::uint8_t waitReady, std::uint8_t, std::uint8_t noFlag, std::uint8_t lastTrack) override;  // slot 64
    bool supportsDao() override;                                         // slot 68: true
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // The post-gap from the transfer buffer, then the close; false when the close is refused.
    bool endDao(TrackList* tracks) override;                             // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352
    void resetWriteState() override;                                     // slot 74

    std::int16_t trackCount() const { return trackCount_; }
    std::uint32_t keptAddress() const { return keptAddress_; }
    std::uint32_t trackEnd() const { return trackEnd_; }
    std::uint32_t afterTrack() const { return afterTrack_; }
    const std::uint8_t* tocItems() const { return tocItems_; }

protected:
    // 0xB3: the block range of the next piece. Never fails: a refusal is taken as done.
    bool setLimits(std::int32_t address, std::int32_t count);
    // 0xC2 of 4 bytes: P, Q ADR/control, track and index (BCD).
    bool setSubcode(std::uint8_t p, std::uint8_t qadr, std::uint8_t track, std::uint8_t index);
    // TOC item i (1-based): control, BCD point, three bytes.
    void putItem(int i, std::uint8_t control, std::uint8_t point, std::uint8_t a, std::uint8_t b, std::uint8_t c);
    void putItemAt(int i, std::uint8_t control, std::uint8_t point, const Msf& msf);
    // 0xC2 of the items 1 to n + 3 behind the three header bytes, the length in bytes 7-8.
    std::uint16_t sendTocItems(int n);
    std::uint16_t vendor12(std::uint8_t opcode, std::uint8_t byte1, std::uint8_t byte5);
    // The all-pages reply into out; the fields of the class's layout.
    std::int32_t readAllPages(std::uint8_t pageControl, std::uint8_t allocation, WriteParameters* out);
    virtual std::int16_t speedFromReply(std::uint8_t value);
    static std::uint8_t densityFor(std::uint16_t blockLength, std::int16_t trackMode, bool jvc2010);
    // The limits, subcodes and TOC items of a disc-at-once list (step 4 of the prepare).
    bool describeTracks(const TrackList& tracks);
    // The first pregap of a disc at once: 15 x 10 zero blocks from -150.
    bool writeFirstPregap();

    std::uint8_t tocItems_[1000] = {};
    std::int16_t trackCount_ = 0;
    std::uint32_t keptAddress_ = 0;
    std::uint32_t trackEnd_ = 0;
    std::uint32_t afterTrack_ = 0;
    bool traceWrites_ = true;
};
