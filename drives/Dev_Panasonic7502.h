#pragma once
// The Panasonic 7502 SCSI recorder: MODE SENSE/SELECT(10) of the write parameters page with an
// 8-byte header, WRITE(10), CLOSE TRACK/SESSION with Immed, and disc-at-once with an MMC cue
// sheet after which the host writes the first pregap.
#include <cstdint>

#include "drives/Line7502Recorder.h"

class Dev_Panasonic7502 : public Line7502Recorder {
public:
    explicit Dev_Panasonic7502(ScsiManager* manager);
    ~Dev_Panasonic7502() override;

    // The speed code from byte 18 of page 0x20, then page 5 (MODE SENSE(10), 72 bytes); a
    // unit attention counts as success. Returns the status of the page-5 read.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // Page 5 from zero with test write, underrun protection and the audio pause, then the
    // speed; 0, the failure of a command, or -1 when the speed was refused.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // READ TRACK INFORMATION of the incomplete track: its next writable address; 0 for
    // additional sense code 0x64, -1 when the drive is not ready or refuses.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // The disc probed, then page 5 for the track's kind and data form; the status.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t a,
                            std::uint8_t b, std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                            std::uint8_t leaveOpen) override;            // slot 59
    // WRITE(10), sent once.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE, its status.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // CLOSE TRACK/SESSION with Immed, then TEST UNIT READY every kFixationPollMs until the drive
    // is ready (for at most the ready-wait limit). The status of a refused close, else 0, or
    // the failure of a wait that ran out.
    std::int32_t fixation(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t multisession,
                          std::uint8_t track) override;                  // slot 64
    // The disc probed, the session-at-once page, the cue sheet, then 15 writes of 10 zero
    // blocks from the first track's pregap.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // SYNCHRONIZE CACHE; true when accepted.
    bool endDao(TrackList* tracks) override;                             // slot 70

    static constexpr std::uint32_t kFixationPollMs = 20000;

protected:
    // The class name the traces carry.
    virtual const char* traceName() const;
    // Page length of page 5 as the class sends it (0x36: 64 bytes of MODE SELECT).
    virtual std::uint8_t pageLength() const;
    // Sets the speed code from what the drive reports of its speed.
    virtual void readSpeedCode(WriteParameters* out);
    // The trace points of setWriteParameters: 1 at the start, 2 before the MODE SELECT, 3
    // after it, 4 once m_Speed is set.
    virtual void traceSetConfig(int point, const WriteParameters& in);
    // Before READ TRACK INFORMATION of getNextWritableAddress.
    virtual bool clearsTrackReply() const;
    // The next writable address as the class reports the drive's.
    virtual std::int32_t reportedAddress(std::int32_t address);
    // Sleep after the disc-at-once page; whether the first pregap's writes are checked.
    virtual std::uint32_t daoPageSettleMs() const;
    virtual bool checksPregapWrites() const;

    bool sendsEveryFactor() const override;                              // the Panasonic form

    // MODE SENSE(10) of page 5 into out; the status, a unit attention counting as success.
    std::int32_t readPage5(WriteParameters* out);
    // The speed code the line derives from a factor the drive reports (f < 1 leaves it).
    static void speedCodeFromFactor(std::uint32_t factor, WriteParameters* out);
    std::uint16_t readDiscInformation();
    std::uint16_t readIncompleteTrack();
};
