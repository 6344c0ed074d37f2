#pragma once
// The JVC 2082: the generic SCSI MMC recorder at 1x and 2x that answers its mode pages without a
// block descriptor and with the older, shorter capabilities page, writes the first pregap of a
// disc at once from block -150 whatever the track list says, sets its speed through the write
// parameters and does not erase.
#include <cstdint>

#include "drives/Dev_Generic_CRD_BP4.h"

class Dev_JVC2082 : public Dev_Generic_CRD_BP4 {
public:
    using Dev_Generic_CRD_BP4::Dev_Generic_CRD_BP4;
    ~Dev_JVC2082() override = default;

    bool setSpeed(std::uint32_t speed) override;                         // slot 22: the base's
    // The room behind the next writable address, the disc information not traced.
    std::int32_t getFreeBlocks() override;                               // slot 35
    // Page 05 (60 bytes) and the speed of page 0x2A (30 bytes), each found behind the block
    // descriptor the drive reports; blockLength is left as it was.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: false
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52: not supported
    bool eraseQuick() override;                                          // slot 53: not supported
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                            std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                            std::uint8_t leaveOpen) override;            // slot 59

protected:
    const char* traceName() const override;
    const std::uint32_t* defaultSpeeds() const override;
    // Block -150.
    std::int32_t firstPregapStart(const TrackList& tracks) const override;

private:
    // Page byte 2 of the parameters last read: what the track's page carries.
    std::uint8_t readTestAndType_ = 0;
};
