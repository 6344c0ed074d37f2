#pragma once
// The generic ATAPI drive: 12-byte tray commands, speeds from the capabilities page 0x2A,
// READ CD for raw and audio blocks, full-TOC session numbers, write parameters kept in the
// object. Slot 75, findModePage10, is its own.
#include <cstdint>

#include "drives/ScsiDevice.h"

class Dev_ATAPIReader : public ScsiDevice {
public:
    explicit Dev_ATAPIReader(ScsiManager* manager);
    ~Dev_ATAPIReader() override;

    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21
    // SET CD SPEED: read speed x 176, write min(speed, 4) x 176.
    bool setSpeed(std::uint32_t speed) override;                         // slot 22
    bool readTocRaw(TrackList* list) override;                           // slot 32
    std::uint16_t readBlocks(std::uint32_t lba, std::int32_t count, std::uint16_t blockSize) override;  // slot 33
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;       // slot 34
    bool canLoadTray() override;                                         // slot 38
    std::uint16_t ejectTray() override;                                  // slot 40
    std::uint16_t loadTray() override;                                   // slot 41
    void probeTrayLoad() override;                                       // slot 42
    bool queryFlag46() override;                                         // slot 46
    bool queryFlag47() override;                                         // slot 47
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // MODE SENSE(10) of 30 bytes for page 0x2A, 60 for page 5, 7168 for others; the page inside
    // the transfer buffer, or null.
    virtual std::uint8_t* findModePage10(std::uint8_t page);             // slot 75

protected:
    // The speed factor of the 16-bit value at the page offset / 176; 0 when the page is missing.
    std::int32_t capabilitiesFactor(std::uint32_t offset);
    // The list for a factor: {1}, {1, 2}, {1, 2, 4} or {1, 2, 4, 6}.
    const std::uint32_t* speedsUpTo(std::int32_t factor);

    std::uint16_t ataBlockLength_ = 2048;
    std::uint8_t trayLoadable_ = 0;
    std::uint32_t speedList_[10] = {};
};
