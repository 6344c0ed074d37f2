#pragma once
// What the Philips 3600 line of early ATAPI recorders shares: write parameters kept in the
// object and sent as page 5 built from scratch, raw disc-at-once writing with 2368-byte blocks
// (RawDaoWriter), raw-aware block writes, the full and session erase, and the forms of closing
// the classes choose from. Each recorder of the line derives from it and names itself.
#include <cstdint>

#include "drives/Dev_ATAPIRecorder.h"
#include "drives/RawDaoWriter.h"

class PhilipsRawRecorder : public Dev_ATAPIRecorder {
public:
    explicit PhilipsRawRecorder(ScsiManager* manager);
    ~PhilipsRawRecorder() override;

    // A copy of the parameters last set; nothing is sent.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52
    bool eraseQuick() override;                                          // slot 53
    // Page 5 from scratch for the track (the parameters read through slot 48).
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t leaveOpen) override;  // slot 59
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    bool supportsDao() override;                                         // slot 68: true
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    bool endDao(TrackList* tracks) override;                             // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352

    const RawDaoWriter& raw() const { return raw_; }

protected:
    virtual const char* className() const = 0;
    // The registry's list, else the class's default list.
    const std::uint32_t* speedsOr(const std::uint32_t* defaults);
    // Closing forms. Waiting out 190 s after CLOSE SESSION (the USB Mitsumi line), or not
    // waiting at all (the Waitec Shuttle).
    std::int32_t fixationAfterClose(std::uint8_t c, std::uint8_t track, bool waitForClose);
    // The HP 8100 form: page 5 with the session bits, then CLOSE SESSION unless a test write.
    std::int32_t fixationWithPage(std::uint8_t c, std::uint8_t track);
    // Close only, a test write too (the NEC 7500A form).
    std::int32_t fixationCloseOnly(std::uint8_t c, std::uint8_t track);

    RawDaoWriter raw_;
};
