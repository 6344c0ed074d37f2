#pragma once
// An ATAPI MMC recorder with a session-at-once cue sheet whose first pregap the host writes
// (15 runs of 10 zero blocks), closing the session without sending write parameters, and
// speeds up to 12x.
#include <cstdint>

#include "drives/Dev_ATAPIRecorder.h"

class Dev_Teac_CD_512EB : public Dev_ATAPIRecorder {
public:
    explicit Dev_Teac_CD_512EB(ScsiManager* manager);
    ~Dev_Teac_CD_512EB() override;

    // The registry's list, else 1 to 12.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    bool canLoadTray() override;                                         // slot 38
    bool queryFlag47() override;                                         // slot 47
    bool canErase() override;                                            // slot 50
    bool canEraseQuick() override;                                       // slot 51
    // The full blank, polled; a failure without additional sense counts as done.
    bool eraseDisc() override;                                           // slot 52
    // The session blank (type 6), polled.
    bool eraseQuick() override;                                          // slot 53
    // Track-at-once page 5 built from zero: speed, test write, underrun protection.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // kind 4 audio; dataForm 1 mode 1, 2 mode 2 form 1, 3 mode 2 form 2; multisession
    // non-zero leaves the session open (11b), 0 closes it.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t multisession) override;  // slot 59
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t flags,
                             std::int16_t blockSize) override;           // slot 62
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    std::int32_t fixation(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t multisession,
                          std::uint8_t track) override;                  // slot 64
    bool supportsDao() override;                                         // slot 68
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // SYNCHRONIZE CACHE; true only when the drive took it.
    bool endDao(TrackList*) override;                                    // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71
    std::uint32_t getMode2BlockSize() override;                          // slot 72

private:
    std::int32_t modeSelect60();

    std::uint16_t currentSpeed_ = 4;
};
