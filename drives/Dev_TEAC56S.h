#pragma once
// The TEAC 56S: a TEAC recorder of the JVC line that writes as the generic SCSI MMC recorder
// does, with its write parameters in the 6-byte mode commands: page 05 behind a block
// descriptor, and the speed in the vendor page 0x31. It closes tracks by SYNCHRONIZE CACHE and
// sessions by CLOSE SESSION polled until ready, and writes disc-at-once from an MMC cue sheet
// with the host writing the first pregap. The slots not named here are the TEAC recorder's.
#include <cstdint>

#include "drives/Dev_TEAC.h"

class Dev_TEAC56S : public Dev_TEAC {
public:
    using Dev_TEAC::Dev_TEAC;
    ~Dev_TEAC56S() override = default;

    // The registry's list, else 1, 2, 4, 6.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    // The room behind the next writable address of an empty or appendable disc.
    std::int32_t getFreeBlocks() override;                               // slot 35
    bool queryFlag46() override;                                         // slot 46: true
    // Page 05 (medium flags, track mode, block length, test write) and the speed of page 0x31;
    // a unit attention counts as read. No underrun protection; pauseSeconds the one last set.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // The block descriptor with page 0x31 (the speed), then the descriptor with the
    // track-at-once page 05 (pause x 75); the status of the second.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // The kept address while the JVC line writes tracks, else READ TRACK INFORMATION's.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // REZERO UNIT, the parameters, then the track's block length and page 05 (pause 150, no
    // underrun protection), then READ TRACK INFORMATION.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                            std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                            std::uint8_t leaveOpen) override;            // slot 59
    // WRITE(10) with retries.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE; 0.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // CLOSE SESSION (the track in byte 5), then TEST UNIT READY every 20 s until ready, a
    // failure once the ready-wait limit has passed.
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t track) override;  // slot 64
    // Session-at-once page (a 64-byte list, the disc closed), READ TRACK INFORMATION, the cue
    // sheet, then the first pregap.
    bool prepareDao(TrackList* tracks, std::uint32_t leaveOpen) override;  // slot 69
    // SYNCHRONIZE CACHE; true only when the drive took it.
    bool endDao(TrackList* tracks) override;                             // slot 70

private:
    // Header, block descriptor of the density and block length, then the page in the transfer
    // buffer; returns the page, cleared to pageBytes.
    std::uint8_t* descriptorList(std::uint8_t density, std::uint32_t blockLength, std::uint32_t pageBytes);
    std::uint16_t selectList(std::uint32_t bytes);
    std::uint16_t readIncompleteTrack();
    std::uint16_t synchronizeCache();
};
