#pragma once
// The IMS 521 SCSI recorder and the family of its vendor commands: 0xE2 next writable
// address, 0xE5 track information, 0xE6 start of a track, 0xE7 tray, 0xE9 fixation, and page
// 0x23 for the write parameters. Blocks are written at the drive's position, audio byte-swapped.
#include <cstdint>
#include <vector>

#include "drives/ScsiDevice.h"

class Dev_IMS521 : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;
    ~Dev_IMS521() override = default;

    // The registry's list, else 1.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 0
    // READ(10) of 2352-byte blocks, every 16-bit word swapped.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    // READ TOC of the sessions, twice; 0 and *lba 0 on failure.
    std::uint32_t getLastSessionStart(std::uint32_t* lba) override;      // slot 37
    std::uint16_t ejectTray() override;                                  // slot 40
    std::uint16_t loadTray() override;                                   // slot 41
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // 0xE5: the 19 bytes of the reply become the track record.
    std::int32_t readTocEntry(std::uint8_t track) override;              // slot 55
    // Formats 0, 0x40 (session table rebuilt) and 0xC0 in byte 9; always 0.
    std::int32_t readToc(std::uint16_t format, std::uint8_t track) override;  // slot 56
    // 0xE2 for the track kind and mode; -1 on failure.
    std::int32_t getNextWritableAddress(std::int32_t kind, std::int32_t mode, std::int32_t, std::int32_t) override;  // slot 58
    // Block length and track code into the parameters, then 0xE6.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override;  // slot 59
    // WRITE(10) at the drive's position; 2352-byte blocks from swapFrom on byte-swapped. A
    // write that swaps or takes more than one command ends before it returns, and leaves the
    // transfer buffer as it was given.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE; ASC 0x34 counts as done.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    std::int32_t fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t track) override;  // slot 64

    std::int32_t swapFrom() const { return swapFrom_; }

    // A call carries at most this many 2352-byte blocks: the drives swap through a 16-bit index.
    static constexpr std::int32_t kMaxBlocksPerWrite = 27;

protected:
    // The page 0x23 reply into out: block length, medium flags, track mode, test write.
    void readPage23(const std::uint8_t* reply, WriteParameters* out);
    virtual std::uint8_t speedByte(const WriteParameters& in);

    std::int32_t swapFrom_ = 0;

private:
    // The caller's blocks while a write changes them in the transfer buffer.
    std::vector<std::uint8_t> staging_;
};
