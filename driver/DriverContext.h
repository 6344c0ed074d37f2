#pragma once
// The per-drive state of the media drivers, made by the driver's Open and freed by its Close,
// and the media object that every media operation receives for its disc type.
#include <cstdint>
#include <string>

#include "driver/MediaDriver.h"
#include "drives/ScsiCDRom.h"
#include "drives/ScsiDevice.h"

namespace orbx {
class IStatusDevice;
class IString;
} // namespace orbx
class AspiCmd;

struct MediaObject {
    MediaOpTable* table = nullptr;   // of its disc type, set by BindDriverContext
    DriverContext* owner = nullptr;  // both name the owning context
    DriverContext* context = nullptr;
    orbx::IProperties* properties = nullptr;  // one reference
};

constexpr int kFeatureCount = 288;
constexpr int kCueSheetBytes = 2040;

struct DriverContext {
    const MediaDriver* driver = nullptr;
    orbx::IStatusDevice* statusDevice = nullptr;  // not referenced; null sends nothing
    std::int32_t trayLockCount = 0;
    orbx::IManager* owner = nullptr;  // one reference
    MediaObject* mediaObjects[kDiscTypeCount] = {};
    ScsiDevice* recorder = nullptr;      // owned
    AspiCmd* command = nullptr;          // owned
    std::int32_t skipBlocks = 0;
    std::int32_t driveClassIndex = 0;
    std::int32_t cueSheetSent = 0;
    std::int32_t cueSheetLength = 0;
    std::uint8_t cueSheet[kCueSheetBytes] = {};
    std::int32_t writeDataMode = 0;
    std::int32_t sectorLayout = 0;
    std::uint8_t firstWritePending = 0;
    ScsiCDRom* reader = nullptr;  // owned; shares the recorder's transfer and sense buffers
    std::uint8_t exactReadBufferSize = 1;
    orbx::IProperties* properties = nullptr;  // one reference
    std::uint32_t supportedWriteModes = 0;
    std::uint8_t featureCacheLoaded = 0;
    std::uint8_t featureState[kFeatureCount] = {};
    std::uint8_t* featureData[kFeatureCount] = {};
    std::uint8_t capabilitiesPageLoaded = 0;
    std::uint8_t* capabilitiesPage = nullptr;
    MediaObject media[kDiscTypeCount];
    std::uint32_t writeCount = 0;
    std::uint32_t writeTries = 0;

    DriverContext();
    // Frees the cached feature copies and the cached capabilities page.
    ~DriverContext();
    DriverContext(const DriverContext&) = delete;
    DriverContext& operator=(const DriverContext&) = delete;
};

// The object's context when it drives a recorder; null otherwise.
inline DriverContext* RecorderContextOf(MediaObject* object)
{
    return object && object->context && object->context->recorder ? object->context : nullptr;
}

// Stores the driver and points every media object at the driver's table of its disc type.
void BindDriverContext(DriverContext* context, const MediaDriver* driver);

// The media object's disc type: its position in the owner's mediaObjects, 0 when not there.
std::int32_t GetMediaDiscTypeIndex(const MediaObject* object);

// The recorder's 32-byte sense buffer; null without a recorder.
const std::uint8_t* GetSenseData(DriverContext* context);
// Key, ASC, ASCQ and progress of the last command's sense, by its layout.
void GetSenseInfo(DriverContext* context, SenseInfo* out);
std::int32_t GetSenseKey(DriverContext* context);
// The hex dump as a library string made by the context's manager; the caller releases it.
orbx::IString* FormatHexDump(DriverContext* context, const std::uint8_t* data, std::uint32_t length,
                             std::uint32_t bytesPerLine);
