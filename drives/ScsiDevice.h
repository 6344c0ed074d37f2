#pragma once
// The base of every recorder class (slots 43 to 74 of a recorder object): writing, write
// parameters, the table of contents, disc-at-once and sector encoding. The per-drive classes
// replace what their drive does differently; what the base does not support leaves the
// "ERR_CW_NOT_SUPPORTED" text, status 65535 and a -1 or false result.
#include <cstdint>

#include "drives/ScsiCdDevice.h"

class TrackList;
struct TrackEntry;

#pragma pack(push, 1)
// The block that getWriteParameters and setWriteParameters exchange.
struct WriteParameters {
    std::int16_t speedCode;       // -1 none
    std::uint8_t testWrite;
    std::uint16_t blockLength;
    std::uint8_t mediumFlags[5];  // element 0 is 0
    std::int16_t trackMode;       // 2 for mode-2 tracks
    std::uint8_t vendorBytes[13];
    std::uint16_t pauseSeconds;
    std::uint8_t underrunProtection;
};
#pragma pack(pop)

// The result of readTocEntry; the addresses are kept big-endian as the drive gave them.
#pragma pack(push, 1)
struct TocEntryRecord {
    std::uint8_t reserved;
    std::uint8_t lastTrackNumber;
    std::uint32_t trackStartBe;
    std::uint32_t trackSizeBe;
    std::uint8_t trackControl;
    std::uint8_t trackKind;  // low nibble 0xF audio, 3 data
    std::uint32_t zeroBe;
    std::uint8_t zero[3];
};
#pragma pack(pop)

// Speed factor to the recorders' speed code: -1 and 65535 -1, 0 and 99 99, 1 0, 2 1, 6 6,
// even 8 to 80 unchanged, any other 2.
std::int32_t SpeedFactorToCode(std::int32_t factor);
// Speed code back to a factor the drive accepts: -1 and 65535 -1, 0 and 1 2, 2 4, even 8 to 80
// unchanged, 99 99, any other 6.
std::int32_t NormalizeSpeedFactor(std::int32_t code);
// The recorders' default speed list for a "WriteSpeed" number: 0 {}, 1 {1}, 2 {1, 2},
// 4 {1, 2, 4}, even 8 to 80 the even factors up to it with 1, 2 and 6, any other {1, 2, 4, 6}.
const std::uint32_t* WriteSpeedListFor(std::int32_t factor);

class ScsiDevice : public ScsiCdDevice {
public:
    explicit ScsiDevice(ScsiManager* manager);
    ~ScsiDevice() override;

    bool write(const void* data, std::int32_t length) override;          // slot 7
    bool inquiry() override;                                             // slot 18
    // From HKLM "SOFTWARE\Vortanix\DRIVER1\<identification>" "WriteSpeed".
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21
    // Through the write parameters' speed code.
    bool setSpeed(std::uint32_t speed) override;                         // slot 22
    bool isWriter() override;                                            // slot 23
    bool canReadCdda() override;                                         // slot 24
    std::uint32_t getLastTrack() override;                               // slot 27
    std::uint16_t readBlocks(std::uint32_t lba, std::int32_t count, std::uint16_t blockSize) override;  // slot 33
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;       // slot 34
    std::int32_t getFreeBlocks() override;                               // slot 35
    std::uint32_t getMaxBlocks() override;                               // slot 36
    bool canLoadTray() override;                                         // slot 38

    virtual bool getPregapLength(std::uint32_t lba, std::uint32_t* blocks);  // slot 43
    virtual bool playAudio(std::uint32_t lba, std::int32_t blocks);      // slot 44
    virtual bool pauseAudio();                                           // slot 45
    virtual bool queryFlag46();                                          // slot 46
    virtual bool queryFlag47();                                          // slot 47
    // Returns the status; out is untouched on failure.
    virtual std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out);  // slot 48
    virtual std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save);  // slot 49
    virtual bool canErase();                                             // slot 50
    virtual bool canEraseQuick();                                        // slot 51
    virtual bool eraseDisc();                                            // slot 52
    virtual bool eraseQuick();                                           // slot 53
    virtual bool eraseTrack();                                           // slot 54
    // 0 for a blank disc (every field cleared), else the status.
    virtual std::int32_t readTocEntry(std::uint8_t track);               // slot 55
    // Always 0; the copy of a refused read stays cleared.
    virtual std::int32_t readToc(std::uint16_t format, std::uint8_t track);  // slot 56
    // The track into the file, audio with a WAV header; the outcome in the error text and
    // lastStatus.
    virtual void readTrackToFile(DC_File* file, std::uint8_t track, std::uint16_t blockSize);  // slot 57
    // -150 for a blank disc, -1 when unknown.
    virtual std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t);  // slot 58
    // leaveOpen non-zero asks for a session that stays open for a next one (the classes that
    // carry it in their write parameters page); the base does not look at it.
    virtual std::int32_t writeTrack(std::uint8_t form, std::uint8_t mode, std::uint8_t track, std::uint8_t a,
                                    std::uint8_t b, std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                                    std::uint8_t leaveOpen);             // slot 59
    virtual std::int16_t writeTrackFromFile(DC_File* source, std::uint8_t track, std::uint16_t blockSize,
                                            std::uint8_t mode, std::int32_t a, std::int32_t b, std::uint8_t flags,
                                            void (*level)(std::int32_t));  // slot 60
    virtual void verifyTrack(DC_File* file, std::uint8_t track, std::uint16_t blockSize);  // slot 61
    virtual std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                                     std::int16_t blockSize);            // slot 62
    virtual std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t track, std::uint32_t address,
                                    std::uint8_t dataForm, std::uint8_t flagBit1);  // slot 63
    virtual std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t track);  // slot 64
    virtual bool startWrite(std::int32_t blocks, std::int32_t track, std::uint8_t mode, std::int32_t a,
                            std::int32_t b, std::uint8_t flags, TrackProgress progress);  // slot 65
    virtual bool endTrack(std::uint8_t track, std::int8_t flags, std::uint8_t dataForm);  // slot 66
    virtual bool queryFlag67();                                          // slot 67
    virtual bool supportsDao();                                          // slot 68
    virtual bool prepareDao(TrackList* tracks, std::uint32_t multisession);  // slot 69
    // The caller's disc-at-once list, as prepareDao was given it.
    virtual bool endDao(TrackList* tracks);                              // slot 70
    virtual std::uint32_t getDataBlockSize();                            // slot 71
    virtual std::uint32_t getMode2BlockSize();                           // slot 72
    // Sync, header, EDC/ECC as the track's mode asks, then scrambling; audio is left alone.
    virtual void encodeSector(const TrackEntry* track, std::int32_t lba, std::uint8_t* sector);  // slot 73
    virtual void resetWriteState();                                      // slot 74

    const TocEntryRecord& trackRecord() const { return trackRecord_; }
    const std::uint8_t* tocData() const { return tocData_; }
    const std::uint8_t* sessionData() const { return sessionData_; }
    std::uint8_t readerOpcode() const { return readerOpcode_; }
    std::int32_t nextAddress() const { return nextAddress_; }
    std::int32_t blocksWritten() const { return blocksWritten_; }

    static constexpr std::uint32_t kTocCopyBytes = 804;
    static constexpr std::uint32_t kTocReadBytes = 796;
    static constexpr std::uint32_t kRingSlots = 30;
    static constexpr std::uint32_t kRingSlotBytes = 132000;

protected:
    // "ERR_CW_NOT_SUPPORTED", status 65535.
    std::int32_t notSupported();
    // The text of key in section "MESSAGE" of the message file, formatted with the arguments
    // when its conversions take them as kinds says (MessageFormatFits), else as it stands.
    template <typename... Arguments>
    void setErrorFromMessage(const char* key, const char* kinds, Arguments... arguments);
    // Sleeps waitMs between TEST UNIT READY polls until the drive is ready; false once
    // kReadyWaitLimitMs of sleeping have passed without it.
    bool waitUntilReady(std::uint32_t waitMs);
    // The drive classes that are asked for the next writable address before a track starts.
    bool asksAddressFirst() const;
    // BLANK (0xA1, 12 bytes) of the blanking type, started asynchronously and polled every
    // 10 s from 10 s on; true when it ends well. With takeNoSenseAsDone a failure whose sense
    // carries no additional sense code and qualifier (of any key) counts as done when the disc
    // then reads empty (the full erase that several recorder classes share); a failure without
    // sense data does not. False when the drive does not take the start.
    bool blankPolled(std::uint8_t type, bool takeNoSenseAsDone);
    // The last command failed with sense data whose additional sense code and qualifier are 0.
    bool failedWithoutCause() const;
    // READ DISC INFORMATION gives the disc status empty. When it does not, the sense and the
    // status of the command before it are put back.
    bool discReadsEmpty();
    // Ends a track transfer: the error text and status 65535 unless a command left its own.
    void failRead(const char* what);
    // readTocEntry of a track the disc has; otherwise the transfer is ended (failRead).
    bool readTrackEntry(std::uint8_t track);
    // After a refused write of a lead-in, pregap or lead-out: closeTrack with six zero
    // arguments, the refused write's error text kept for the caller.
    void closeKeepingError();
    friend class HostLeadDao;
    friend class RawDaoWriter;

    static constexpr std::uint32_t kReadyWaitLimitMs = 720000;

    std::uint8_t tocData_[kTocCopyBytes] = {};
    std::uint8_t sessionData_[kTocCopyBytes] = {};
    std::uint8_t extraTocData_[kTocCopyBytes] = {};
    TocEntryRecord trackRecord_{};
    std::uint8_t readerOpcode_ = 0;
    std::uint8_t readerFlag_ = 0;
    std::int32_t blocksWritten_ = 0;
    std::int32_t totalBlocks_ = 0;
    std::int32_t nextAddress_ = 0;
    std::uint8_t writeFlags_ = 0;
    TrackProgress progress_ = nullptr;
    std::uint16_t writeBlockSize_ = 2048;
    std::int32_t trackStartAddress_ = 0;
    std::uint16_t lastPauseSeconds_ = 0;
};
