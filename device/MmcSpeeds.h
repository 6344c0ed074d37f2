#pragma once
// Drive speeds below the media operations: the GET PERFORMANCE queries (nominal performance
// and write speed descriptors), the choice of a write performance, and setting a speed with
// SET STREAMING and SET CD SPEED (MMC). Speeds are kB/s as MMC counts them (1000 bytes per
// second); the units and standard steps are in SpeedFactor.h.
#include <cstdint>

#include "driver/DriverContext.h"

struct WriteOptions;

// How MMCSetSpeed builds its request.
enum SpeedMode : int {
    kSpeedModeStreaming = 0,     // a streaming descriptor of the asked speed, SET STREAMING first
    kSpeedModeCdSpeed = 1,       // SET CD SPEED first
    kSpeedModePerformance = 2,   // the drive's own write performance nearest the asked speed
    kSpeedModeCapabilities = 3,  // the page 0x2A write speed nearest the asked speed, SET CD SPEED first
};

constexpr int kStreamingDescriptorBytes = 28;
constexpr int kPerformanceDescriptorBytes = 16;
// A reply that announces more descriptors than this is treated as broken.
constexpr int kMaxPerformanceDescriptors = 100;

// GET PERFORMANCE in two reads: count descriptors asked first (count is the maximum on entry
// and the number read on return), then as many as the reply announces (data length - 4 over
// descriptorSize). data: the 8-byte header and the descriptors.
bool MMCGetPerformance(DriverContext* context, int dataType, int type, std::uint32_t startLba, int descriptorSize,
                       int* count, std::uint8_t** data);
// The highest start or end performance of the nominal performance descriptors in kB/s, for
// reading or writing; 0 for any failure ("unknown").
std::uint32_t MMCGetMaxPerformance(DriverContext* context, bool write);
std::uint32_t MMCGetMaxReadPerformance(DriverContext* context);
std::uint32_t MMCGetMaxWritePerformance(DriverContext* context);
// The drive's highest speed for the disc in it, as a factor of targetDiscType.
double GetMaxSpeedFactor(DriverContext* context, int targetDiscType);

// A SET STREAMING descriptor from the write speed descriptor of the inserted disc nearest to
// wantedKBps (0: the first without RDD), taking only speeds from 1x to 60x of the category.
bool PickWritePerformance(MediaObject* object, std::uint32_t wantedKBps, std::uint32_t endLba,
                          std::uint8_t descriptor[kStreamingDescriptorBytes]);

// 0xFFFF: as fast as the drive can.
bool MMCSetCDSpeed(DriverContext* context, int readKBps, int writeKBps);
bool MMCSetStreaming(DriverContext* context, const std::uint8_t descriptor[kStreamingDescriptorBytes]);
// Streaming speeds over a random-access area, from its track state.
bool SetStreamingForWrite(MediaObject* object, int area, std::uint32_t readKBps, std::uint32_t writeKBps);
// The write speed of the options (speedKBs, else speedFactor x the 1x rate; neither: as fast
// as possible) with SET STREAMING and SET CD SPEED in the order of the mode; true when one
// of them was taken. lowestEndLba: the least end of the streaming range.
bool MMCSetSpeed(MediaObject* object, const WriteOptions* options, std::uint32_t lowestEndLba, int mode);
