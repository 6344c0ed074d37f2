#pragma once
// The SCSI MMC CD recorder that sets the write parameters page itself: track-at-once by WRITE(10)
// after a page 05 of each track (REZERO UNIT before it, READ TRACK INFORMATION after it),
// SYNCHRONIZE CACHE to close a track, CLOSE SESSION polled until ready, and disc-at-once from an
// MMC cue sheet after which the host writes the first pregap as 15 runs of 10 zero blocks. The
// other recorders of this kind derive from it and replace what they do differently.
#include <cstdint>

#include "drives/MmcCueSheet.h"
#include "drives/ScsiDevice.h"

class Dev_Generic_CRD_BP4 : public ScsiDevice {
public:
    explicit Dev_Generic_CRD_BP4(ScsiManager* manager);
    ~Dev_Generic_CRD_BP4() override;

    // The registry's list, else the class's own.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    // SET CD SPEED: read 0xFFFF and write 708 KB/s for 99, else speed x 177 in both; whether
    // the drive took it.
    bool setSpeed(std::uint32_t speed) override;                         // slot 22
    // READ CD of user data, 2352 bytes a block (2368 when flags is non-zero); a recovered error
    // or additional sense code 0xD7 counts as read.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    // The last possible lead-out less the next writable address of an empty or appendable disc;
    // 0 otherwise.
    std::int32_t getFreeBlocks() override;                               // slot 35
    // Page 05 (block length, test write, underrun protection) and the speed of page 0x2A; a unit
    // attention counts as read. pauseSeconds is the one last given to setWriteParameters.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // Page 05 for track-at-once with the pause x 75, then the speed; 0, or -1 when the speed
    // was refused (whatever the page's answer).
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52
    bool eraseQuick() override;                                          // slot 53
    // READ TRACK INFORMATION of the incomplete track; -1 when refused.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // kind 4 audio; dataForm 1 mode 1, 2 mode 2 form 1, 3 mode 2 form 2; leaveOpen non-zero
    // allows a next session (11b), 0 closes it. The status of the last command.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                            std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                            std::uint8_t leaveOpen) override;            // slot 59
    // WRITE(10) with retries.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE; 0.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // CLOSE SESSION (the track's low byte in byte 5), then TEST UNIT READY every
    // kFixationPollMs until ready: 0, the refused close's status, or a failure once the
    // ready-wait limit has passed.
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t track) override;  // slot 64
    bool supportsDao() override;                                         // slot 68: true
    // Session-at-once page, READ TRACK INFORMATION, the cue sheet, then the first pregap.
    bool prepareDao(TrackList* tracks, std::uint32_t leaveOpen) override;  // slot 69
    // SYNCHRONIZE CACHE; true only when the drive took it (it writes the lead-out then).
    bool endDao(TrackList* tracks) override;                             // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352

    static constexpr std::uint32_t kFixationPollMs = 20000;
    static constexpr std::uint32_t kDaoPageSettleMs = 3000;
    static constexpr std::uint32_t kCueSheetSettleMs = 5000;

protected:
    // The class name the traces carry.
    virtual const char* traceName() const;
    // Zero-terminated; what getWriteSpeeds gives without a registry list.
    virtual const std::uint32_t* defaultSpeeds() const;
    // The form of the cue sheet and whether the host writes the first pregap after it.
    virtual MmcCueSheetForm cueSheetForm() const;
    virtual bool writesFirstPregap() const;
    // The audio pause of a track's page in blocks: the seconds kept x 75, 150 without any.
    virtual std::uint32_t pauseBlocks(const WriteParameters& params) const;
    // What a track's page follows (REZERO UNIT) and ends with (READ TRACK INFORMATION, traced);
    // afterTrackPage's status is the track's.
    virtual std::uint16_t beforeTrackPage();
    virtual std::uint16_t afterTrackPage(const WriteParameters& params);
    // Disc-at-once steps before the write parameters are read and after the page's pause;
    // false ends the run.
    virtual bool beforeDaoParameters();
    virtual bool afterDaoPage(const WriteParameters& params);

    // Page 05 from zero behind an 8-byte zero header: write type, test write and underrun
    // protection from params; returns the page.
    std::uint8_t* zeroPage5(std::uint8_t writeType, const WriteParameters& params);
    // MODE SELECT(10) with PF of the 60-byte list in the transfer buffer.
    std::uint16_t selectPage5();
    // The page of a track (byte 3, block type, session format) as writeTrack sends it.
    static void fillTrackPage(std::uint8_t* page, std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track,
                              std::uint8_t leaveOpen);
    std::uint16_t readIncompleteTrack();
    // READ DISC INFORMATION (32 bytes, each traced when traceBytes) of an empty or appendable
    // disc: the last possible lead-out less the next writable address; 0 when either is unknown
    // or nothing is left.
    std::int32_t freeBlocks(bool traceBytes);
    std::uint16_t synchronizeCache();
    // SEND CUE SHEET of the list (false when it is empty, does not fit or is refused), then the
    // settle pause.
    bool sendCueSheet(const TrackList& tracks);
    // The first track's pregap: 15 writes of 10 zero 2352-byte blocks from firstPregapStart.
    bool writeFirstPregap(const TrackList& tracks);
    // The first block of the first track's pregap.
    virtual std::int32_t firstPregapStart(const TrackList& tracks) const;

    // The TEAC recorder of this kind lays out its track pages as this class does.
    friend class Dev_TEAC56S;
};
