#pragma once
// The common base of the CD reader and the recorders: speeds, block size, table of contents,
// volume label, block and CD-DA reads, capacity, medium locking and the tray (slots 20 to 42
// of every drive object). Replies are outside input and read through the bounds-checked
// reader; a reply too short for a field fails the operation.
#include <cstdint>

#include "device/ScsiBaseDevice.h"

class TrackList;

// Progress of the long operations in percent.
using TrackProgress = void (*)(std::int32_t percent);

class ScsiCdDevice : public ScsiBaseDevice {
public:
    explicit ScsiCdDevice(ScsiManager* manager);
    ~ScsiCdDevice() override;

    virtual const std::uint32_t* getWriteSpeeds();                       // slot 20
    virtual std::uint32_t getDefaultSpeed();                             // slot 21
    // SET CD SPEED with speed x 177 KB/s in both fields; 99 the highest; 65535 sends nothing.
    virtual bool setSpeed(std::uint32_t speed);                          // slot 22
    virtual bool isWriter();                                             // slot 23
    virtual bool canReadCdda();                                          // slot 24
    virtual bool isUnitReady();                                          // slot 25
    virtual bool setBlockSize(std::int16_t size, std::uint32_t flag);    // slot 26
    // 0 when the TOC cannot be read.
    virtual std::uint32_t getLastTrack();                                // slot 27
    virtual std::uint32_t getSessionCount();                             // slot 28
    // The volume identifier of the first volume descriptor from sessionStart + 16, at most
    // min(size, 32) - 1 characters; false for size 0.
    virtual bool readVolumeLabel(std::uint32_t sessionStart, std::uint8_t* isCdiBridge, char* label,
                                 std::uint32_t size);                    // slot 29
    virtual bool buildTrackList(TrackList* list, TrackProgress progress);  // slot 30
    virtual bool getTrackInfo(std::int16_t track, std::uint32_t* start, std::uint32_t* length, std::uint8_t* isAudio,
                              std::uint8_t* isData);                     // slot 31
    virtual bool readTocRaw(TrackList* list);                            // slot 32
    // READ(10) of count blocks into the transfer buffer; a recovered error counts as good.
    virtual std::uint16_t readBlocks(std::uint32_t lba, std::int32_t count, std::uint16_t blockSize);  // slot 33
    virtual std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags);       // slot 34
    virtual std::int32_t getFreeBlocks();                                // slot 35
    virtual std::uint32_t getMaxBlocks();                                // slot 36
    // The first track number of the last session, its start in *lba; 0 when unknown.
    virtual std::uint32_t getLastSessionStart(std::uint32_t* lba);       // slot 37
    virtual bool canLoadTray();                                          // slot 38
    virtual bool allowMediumRemoval(std::uint8_t allow);                 // slot 39
    virtual std::uint16_t ejectTray();                                   // slot 40
    virtual std::uint16_t loadTray();                                    // slot 41
    virtual void probeTrayLoad();                                        // slot 42

    std::uint8_t getCddaOpcode() const { return cddaOpcode_; }

protected:
    // The block-size parameter list of MODE SELECT(6) with a density code, sent.
    std::uint16_t sendBlockSize(std::int16_t size, std::uint8_t density);
    bool vendorIs(const char* prefix) const;

    std::uint8_t userBreak_ = 0;
    std::uint8_t cddaOpcode_ = 0;
    std::uint8_t swapCddaBytes_ = 0;
};
