#pragma once
// The drive class through which CDs are read, on readers and recorders alike: per-model reader
// settings (how to read the TOC, which CD-DA command, speed, density), their detection, and a
// view of one track as a readable file (slots 43 to 66 are the reader's own).
#include <cstdint>

#include "drives/ScsiCdDevice.h"

class ScsiCDRom : public ScsiCdDevice {
public:
    explicit ScsiCDRom(ScsiManager* manager);
    ~ScsiCDRom() override;

    // The track as a file (no operation of the library opens one).
    void close() override;                                               // slot 2
    bool rewind() override;                                              // slot 3
    bool seekEnd() override;                                             // slot 4
    bool seek(std::int32_t offset, std::int32_t whence) override;        // slot 5
    std::uint32_t tell() override;                                       // slot 6
    bool isOpen() override;                                              // slot 9
    std::uint32_t getSize() override;                                    // slot 12
    std::uint32_t getFreeSpace() override;                               // slot 13
    bool inquiry() override;                                             // slot 18
    // 0 and 65535 succeed at once; else SET CD SPEED, then the vendor speed pages.
    bool setSpeed(std::uint32_t speed) override;                         // slot 22
    bool canReadCdda() override;                                         // slot 24
    bool setBlockSize(std::int16_t size, std::uint32_t flag) override;   // slot 26
    bool getTrackInfo(std::int16_t track, std::uint32_t* start, std::uint32_t* length, std::uint8_t* isAudio,
                      std::uint8_t* isData) override;                    // slot 31
    bool readTocRaw(TrackList* list) override;                           // slot 32
    // 0 when the blocks were read with the configured CD-DA command, else 0xFFFF.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    std::uint32_t getMaxBlocks() override;                               // slot 36

    virtual bool useLongTocCommand();                                    // slot 43
    virtual bool saveSettings();                                         // slot 44
    virtual std::uint16_t getSpeedSetting();                             // slot 45
    virtual std::uint16_t getCorrection();                               // slot 46
    virtual std::uint8_t getCddaOpcode();                                // slot 47
    virtual void setCddaOpcode(std::uint8_t opcode);                     // slot 48
    virtual std::uint16_t getAudioProblems();                            // slot 49
    virtual void setAudioProblems(std::uint16_t value);                  // slot 50
    virtual void setSpeedSetting(std::uint16_t value);                   // slot 51
    virtual void setCorrection(std::uint16_t value);                     // slot 52
    virtual std::uint8_t getUseDensity();                                // slot 53
    virtual void setUseDensity(std::uint8_t value);                      // slot 54
    // Tries the CD-DA commands on the track's first block and keeps the first that reads.
    virtual bool detectCddaOpcode(std::int32_t track);                   // slot 55
    virtual std::uint8_t getSubChannelSetting();                         // slot 56
    // The page inside the transfer buffer, or null.
    virtual std::uint8_t* findModePage(std::uint8_t page);               // slot 57
    virtual bool getBlockDescriptor(std::uint16_t* blockLength, std::uint16_t* flags,
                                    std::uint16_t* discMode);            // slot 58
    virtual bool readToc(TrackList* list, TrackProgress progress, std::uint8_t withRawToc);  // slot 59
    virtual bool pauseAudio();                                           // slot 60
    virtual bool setVolume(std::uint8_t level);                          // slot 61
    // True when read (or refused only for a reason that leaves the data usable).
    virtual bool readCddaBlocks(std::uint32_t lba, std::uint32_t* count);  // slot 62
    virtual bool readData(void* out, std::int32_t bytes);                // slot 63
    virtual bool readBlocksChecked(std::uint32_t lba, std::int32_t count, std::int16_t blockSize);  // slot 64
    virtual std::uint8_t* readDataChunk(std::int32_t bytes);             // slot 65
    using TraceCallback = void (*)(const char* text);
    virtual bool detectTocSettings(TraceCallback trace, std::int32_t trackA, std::int32_t blocksA,
                                   std::int32_t trackB, std::int32_t blocksB);  // slot 66

    // The pregap before lba measured on the sub-channel (always true).
    bool getPregapLength(std::uint32_t lba, std::uint32_t* blocks);

    static constexpr std::uint8_t kCddaOpcodeCandidates[7] = {0x40, 0x08, 0x28, 0xD4, 0xD8, 0xD4, 0x28};

private:
    bool trackRange(std::int32_t bytes, std::int32_t* blocks);
    bool readFullToc();

    std::uint16_t openTrack_ = 0;
    std::int32_t currentBlock_ = 0, trackStart_ = 0, blockSize_ = 0, trackLength_ = 0;
    void (*readProgress_)(std::int32_t percent) = nullptr;
    std::uint16_t tocParameter_ = 256;
    std::uint8_t subChannel_ = 0;
    std::uint8_t useDensity_ = 0;
    std::uint16_t correction_ = 2;
    std::uint16_t speedSetting_ = 1;
    std::uint16_t audioProblems_ = 0;
    std::uint16_t tocPos1_ = 0, tocPos2_ = 0, tocValue1_ = 0, tocValue2_ = 0;
    std::uint16_t tocBcd_ = 0;
};
