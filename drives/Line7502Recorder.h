#pragma once
// What the Panasonic 7502 and Yamaha 400 recorder line shares: SCSI CD recorders that take
// MMC-style write commands (write parameters page 5, READ DISC and TRACK INFORMATION, CLOSE
// TRACK/SESSION, SEND CUE SHEET) with drive-specific details. The Panasonic 7502 and the
// Plextor classes select the page with MODE SELECT(10) and write with WRITE(10); the Yamaha 400
// classes edit their own MODE SENSE(6) reply and write with WRITE(12).
#include <cstdint>

#include "drives/ScsiDevice.h"

class Line7502Recorder : public ScsiDevice {
public:
    // speed: the factor m_Speed starts at.
    Line7502Recorder(ScsiManager* manager, std::uint16_t speed);
    ~Line7502Recorder() override;

    // The registry's list, else the class's own default list.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    // SET CD SPEED: read 0xFFFF and write 708 KB/s for 99, else factor x 177 in both (cut to
    // 16 bits); whether the drive took it.
    bool setSpeed(std::uint32_t factor) override;                        // slot 22
    // Session numbers of the list's entries from the full TOC; true even when it cannot be read.
    bool readTocRaw(TrackList* list) override;                           // slot 32
    // READ CD of count 2352-byte blocks; a recovered error counts as read.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    // The last possible lead-out less the next writable address, of an empty or appendable
    // disc; 0 otherwise.
    std::int32_t getFreeBlocks() override;                               // slot 35
    bool canLoadTray() override;                                         // slot 38: true
    bool queryFlag47() override;                                         // slot 47: true
    // READ TRACK INFORMATION of the track into the track record; additional sense code 0x64
    // counts as success.
    std::int32_t readTocEntry(std::uint8_t track) override;              // slot 55
    bool supportsDao() override;                                         // slot 68: true
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352
    // RESERVE TRACK of the blocks; true when accepted.
    virtual bool reserveTrack(std::uint32_t blocks);                     // slot 75
    // Raw write parameters (MODE SELECT(6) over the MODE SENSE reply), then three single
    // blocks from the transfer buffer 148 to 146 blocks before the next writable address.
    virtual bool startRawWrite();                                        // slot 76

    std::uint16_t speedFactor() const { return m_Speed; }

    // The cue sheet with a lead-in, two entries per track and a lead-out fills the 1,600 bytes
    // a drive takes at 99 tracks.
    static constexpr int kMaxDaoTracks = 99;
    static constexpr std::uint32_t kCueSheetBytes = 1600;

protected:
    // Page 5 of a track by its kind (4 audio) and data form (1 mode 1, 2 mode 2 form 1, 3 mode 2
    // form 2): track mode (byte 3), data block type (byte 4), session format (byte 8) and the
    // block length; keepsSessionFormat leaves byte 8 as it is, known false bytes 3 and 4.
    struct TrackPage {
        std::uint8_t trackMode;
        std::uint8_t blockType;
        std::uint8_t sessionFormat;
        std::uint32_t blockLength;
        bool keepsSessionFormat;
        bool known;
    };
    static TrackPage trackPageOf(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track);

    // Zero-terminated; what getWriteSpeeds gives without a registry list.
    virtual const std::uint32_t* defaultSpeeds() const;
    // The Panasonic form of SET CD SPEED sends every factor; the common one takes 65,535 and
    // above as "no change" and sends nothing.
    virtual bool sendsEveryFactor() const;
    // Byte 9 of READ CD.
    virtual std::uint8_t readCdFlags() const;

    // SET CD SPEED as setSpeed describes, without the common form's shortcut.
    bool sendCdSpeed(std::uint32_t factor);
    // Page 5 from zero after an 8-byte header of zeros (page byte n at byte 8 + n), the page
    // length pageLength, 8 + 2 + pageLength bytes; returns the page.
    std::uint8_t* zeroPage5(std::uint8_t pageLength);
    // MODE SELECT(10) with PF of the first bytes of the transfer buffer.
    std::uint16_t modeSelect10(std::uint32_t bytes);
    // MODE SELECT(6) with PF of the first 68 bytes of the transfer buffer.
    std::uint16_t modeSelect6();
    // The disc-at-once write parameters page: session-at-once, test write and underrun
    // protection from params, the next session allowed or not, the session format of the
    // list's disc mode; MODE SELECT(10) of 8 + 2 + pageLength bytes.
    std::uint16_t selectDaoPage(const WriteParameters& params, std::uint8_t pageLength, std::uint32_t multisession,
                                std::uint16_t discMode);
    // The MMC cue sheet of the list into the transfer buffer (1,600 bytes zeroed first), traced
    // and sent by SEND CUE SHEET; false when refused. generatedFirstPregap: the Yamaha form,
    // whose first index 0 sits at its time and asks the drive for an audio pregap (0x01).
    bool sendDaoCueSheet(const TrackList& tracks, bool generatedFirstPregap);
    // An empty list or one of more than kMaxDaoTracks tracks: the error text, false.
    bool daoListUsable(const TrackList& tracks);

    std::uint16_t m_Speed;
};
