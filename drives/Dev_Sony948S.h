#pragma once
// The Sony 948S: the 924 with a track counter and a test-write flag kept for all its objects
// together (not per drive), REZERO UNIT before a track, and nothing closed in a test write.
#include <cstdint>

#include "drives/Dev_Sony924.h"

class Dev_Sony948S : public Dev_Sony924 {
public:
    // Sets the shared counter and test-write flag to 1.
    explicit Dev_Sony948S(ScsiManager* manager);
    ~Dev_Sony948S() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 2
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // Continues when the read fails; the test-write flag becomes the shared one.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t trackSetup) override;  // slot 49
    // Never negative.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // REZERO UNIT, the parameters, then 0xF5 for the shared counter's track.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override;  // slot 59
    // 0xF0 for the counter's track (REZERO UNIT in a test write), then the wait; the status of a
    // refused 0xF0, else 0.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t track, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // Nothing in a test write.
    std::int32_t fixation(std::uint8_t waitReady, std::uint8_t, std::uint8_t closeFlag, std::uint8_t track) override;  // slot 64

    static std::uint16_t trackCounter() { return sonyTrackCounter; }
    static std::uint8_t testWriteFlag() { return sonyTestWrite; }

private:
    void rezero6();

    static std::uint16_t sonyTrackCounter;
    static std::uint8_t sonyTestWrite;
};
