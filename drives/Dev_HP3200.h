#pragma once
// The HP 3200: the Delta line with the raw disc-at-once method, probing the disc before a
// track and before the disc, and the full and session erase.
#include <cstdint>

#include "drives/Dev_Delta.h"
#include "drives/RawDaoWriter.h"

class Dev_HP3200 : public Dev_Delta {
public:
    explicit Dev_HP3200(ScsiManager* manager);
    ~Dev_HP3200() override;

    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52
    bool eraseQuick() override;                                          // slot 53
    // Keeps the parameters for the raw method, then the generic ATAPI recorder's.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // READ DISC INFORMATION twice first; a refused one ends it with its status.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t a, std::uint8_t b,
                            std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                            std::uint8_t leaveOpen) override;             // slot 59
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    bool supportsDao() override;                                         // slot 68: true
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    bool endDao(TrackList* tracks) override;                             // slot 70

    const RawDaoWriter& raw() const { return raw_; }

private:
    std::uint16_t readDiscInformation(std::uint8_t allocation, std::uint32_t bytes);
    // The commands a disc is probed with; a refused one ends the sequence without an error.
    void probe();
    void dump(const char* begin, const char* end, std::uint32_t bytes);

    RawDaoWriter raw_;
};
