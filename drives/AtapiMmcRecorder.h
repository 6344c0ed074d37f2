#pragma once
// What the ATAPI MMC recorder family shares: track-at-once through page 5 built from zero (or
// from the drive's own page), WRITE(12), the base's close-track flush, and a session-at-once cue
// sheet whose first pregap the drive generates or the host writes. Each class is this recorder
// with its own profile: the form it uses for each step and its trace name.
#include <cstdint>

#include "drives/Dev_ATAPIRecorder.h"

class AtapiMmcRecorder : public Dev_ATAPIRecorder {
public:
    // Speed code to factor: the common rule or the table of the classes with their own.
    enum class SpeedTable : std::uint8_t { Normalized, Own };
    enum class Fixation : std::uint8_t {
        Common,    // page 5, CLOSE SESSION (12-byte CDB), 20-s polls; a test write closes nothing
        Sony,      // as Common without the polls
        CloseOnly, // 5-s polls, CLOSE SESSION (10-byte CDB, track in byte 5), 20-s polls
        Generic,   // the generic ATAPI recorder's
    };
    enum class Dao : std::uint8_t {
        Common,      // drive-generated first pregap
        CachedPage,  // the drive's page 5, a data-less WRITE(12) starts the first pregap
        SonyLeadIn,  // lead-in and lead-out CTL/ADR 0x01 whatever the first track is
        SonyLeadIn1, // as SonyLeadIn, and the first track's index 0 also 0x01
        Host15x10,   // the host writes the first pregap as 15 runs of 10 zero blocks
        Host6x25,    // the host writes it as 6 runs of 25
        Async6x25,   // 6 runs of 25 started asynchronously, results not looked at
    };
    enum class EndDao : std::uint8_t { Flush, TwoFlushes, TimedWait };
    enum class Erase : std::uint8_t { FullAndSession, FullOnly, None };

    struct Profile {
        const char* name;                 // the class name the traces carry
        const std::uint32_t* speeds;      // zero-terminated default write-speed list
        SpeedTable speedTable = SpeedTable::Normalized;
        bool cachedPage = false;          // page 5 from the drive, sent as 64 bytes
        std::uint8_t selectByte1 = 0x10;  // MODE SELECT(10) byte 1: PF, or PF and SP
        bool keepsSpeed = false;          // sets the kept speed again after the cue-sheet page
        bool trackSessionBits = true;     // writeTrack sets page byte 3's multisession bits
        bool writeTrace = true;           // writeBlocks traces each write
        Fixation fixation = Fixation::Common;
        Dao dao = Dao::Common;
        EndDao endDao = EndDao::Flush;
        bool trayFromInquiry = false;     // canLoadTray by the product identification's 't'
        Erase erase = Erase::FullAndSession;
        std::uint16_t initialSpeed = 4;
    };

    AtapiMmcRecorder(ScsiManager* manager, const Profile& profile);
    ~AtapiMmcRecorder() override;

    // The registry's list, else the profile's.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    bool canLoadTray() override;                                         // slot 38
    bool queryFlag47() override;                                         // slot 47: false
    bool canErase() override;                                            // slot 50
    bool canEraseQuick() override;                                       // slot 51
    // The full blank, polled; a failure without additional sense counts as done.
    bool eraseDisc() override;                                           // slot 52
    // The session blank (type 6), polled.
    bool eraseQuick() override;                                          // slot 53
    // Speed, then page 5 for track-at-once: test write, underrun protection, audio pause 150.
    // -1 without a command when the speed cannot be set or a cached-page drive has no page 5.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // kind 4 audio; dataForm 1 mode 1, 2 mode 2 form 1, 3 mode 2 form 2; multisession
    // non-zero leaves the session open (11b), 0 closes it.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t multisession) override;  // slot 59
    // WRITE(12) of count blocks (the 16-bit count sign-extended); the drive's status.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t flags,
                             std::int16_t blockSize) override;           // slot 62
    // The base's two flushes, whatever the caller passes.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // Closes the session by the profile's form; every ready wait ends with a failure once
    // kReadyWaitLimitMs have passed.
    std::int32_t fixation(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t multisession,
                          std::uint8_t track) override;                  // slot 64
    bool supportsDao() override;                                         // slot 68: true
    // Page 5 for session-at-once, the cue sheet, then the first pregap by the profile's form.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // A flush whose refusal is a failed end, two of them, or the timed wait of the drives that
    // write the lead-out without telling when they are done.
    bool endDao(TrackList*) override;                                    // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352

    const Profile& profile() const { return profile_; }
    std::uint16_t currentSpeed() const { return currentSpeed_; }

    // The family's own speed table: 0 and 1 2, 2 4, even 8 to 40 unchanged, anything else 6.
    static std::int32_t OwnSpeedFactor(std::int32_t code);
    // How long the timed-wait drives take for a disc-at-once end at the speed code.
    static std::uint32_t TimedEndWaitMs(std::int32_t code);

    static constexpr std::uint32_t kCloseFirstPollMs = 5000;
    static constexpr std::uint32_t kClosePollMs = 20000;
    static constexpr std::uint32_t kCueSheetPauseMs = 5000;
    static constexpr std::uint32_t kPregapPollMs = 100;

private:
    // Page 5 behind the zero header in the transfer buffer: from zero, or the drive's for a
    // cached-page class (nullptr when it has none). Byte 2 carries write type, test write and
    // underrun protection.
    std::uint8_t* page5(std::uint8_t writeType, const WriteParameters& params, std::uint16_t audioPause);
    std::int32_t sendPage5();
    std::int32_t speedFactor(std::int32_t code) const;
    // The cue sheet of the profile's form in the transfer buffer, traced; its entry count, or 0
    // when the list does not fit.
    std::uint32_t buildCueSheet(TrackList* tracks);
    bool writeFirstPregap(std::int32_t address, std::uint32_t runs, std::uint32_t runBlocks, bool async);
    // Polls a write started asynchronously until it ends, at most its command's time-out (then
    // it is given up).
    void awaitStartedWrite();

    Profile profile_;
    std::uint16_t currentSpeed_;
};
