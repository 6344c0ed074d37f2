#pragma once
// The Yamaha 400 SCSI recorder and the base of its line: MODE SENSE/SELECT(6) of the write
// parameters page behind a block descriptor, edited in the drive's own reply so that the bytes
// it does not name keep what the drive reported; WRITE(12); disc-at-once with an MMC cue sheet
// whose first pregap the drive generates, started by a WRITE(12) without data.
#include <atomic>
#include <cstdint>

#include "drives/Line7502Recorder.h"

class Dev_Yamaha400 : public Line7502Recorder {
public:
    explicit Dev_Yamaha400(ScsiManager* manager);
    ~Dev_Yamaha400() override;

    // START STOP UNIT with byte 4 = 2; 0 whatever the drive answered.
    std::uint16_t ejectTray() override;                                  // slot 40
    // Whether the seventh character of the product identification is 't'.
    bool canLoadTray() override;                                         // slot 38
    // MODE SENSE(6) of page 5, 68 bytes; a unit attention counts as success. The speed code
    // is always the one of m_Speed. Returns the status.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // The MODE SENSE reply edited and sent back by MODE SELECT(6), then the speed; 0, the
    // failure of a command, or -1 when the speed was refused.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // Format 0x40 rebuilds the session table from the reply's last session (1 to 99 only);
    // always 0, a refused read leaving the cleared copy.
    std::int32_t readToc(std::uint16_t format, std::uint8_t track) override;  // slot 56
    // READ TRACK INFORMATION of the incomplete track: its next writable address; 0 for
    // additional sense code 0x64, -1 when the drive is not ready or refuses.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // The MODE SENSE reply edited for the track's kind and data form, sent back; the status.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t a,
                            std::uint8_t b, std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                            std::uint8_t leaveOpen) override;            // slot 59
    // WRITE(12), sent again while the drive is becoming ready.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE, its status.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // The page's multisession bits set, then CLOSE TRACK/SESSION (not in a test write); the
    // status.
    std::int32_t fixation(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t multisession,
                          std::uint8_t track) override;                  // slot 64
    // The session-at-once page, the cue sheet, and a WRITE(12) of 150 blocks without data at
    // the first pregap; sets daoTestWriteFlag.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // SYNCHRONIZE CACHE; true when accepted.
    bool endDao(TrackList* tracks) override;                             // slot 70

    // The test write of the last disc-at-once run of any Yamaha drive of the process.
    static std::atomic<bool> daoTestWriteFlag;

protected:
    Dev_Yamaha400(ScsiManager* manager, std::uint16_t speed);
    // Whether fixation closes the session in a test write too.
    virtual bool closesInTestWrite() const;
    // The MODE SENSE(6) reply made a MODE SELECT(6) list: header and block descriptor fields
    // the drive would refuse cleared, page code 5.
    void editReplyForSelect();
};
