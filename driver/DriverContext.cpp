/*
 * Wires a context's embedded media objects to their owner and to a driver's tables, and serves the
 * sense of the recorder's last command. The sense helpers build on one another, from raw buffer to
 * decoded record to key.
 */
#include "driver/DriverContext.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "device/ScsiBaseDevice.h"
#include "device/SenseInfo.h"

namespace {
constexpr std::uint32_t kSenseBytes = 32;
}

DriverContext::DriverContext()
{
    for (int i = 0; i < kDiscTypeCount; ++i) {
        media[i].owner = this;
        media[i].context = this;
        mediaObjects[i] = &media[i];
    }
}

DriverContext::~DriverContext()
{
    // CloseDriver nulls these pointers after freeing them, so nothing is freed twice here.
    for (std::uint8_t* copy : featureData)
        delete[] copy;
    delete[] capabilitiesPage;
}

void BindDriverContext(DriverContext* context, const MediaDriver* driver)
{
    context->driver = driver;
    // A null driver clears the tables, so code using a media object must expect a null table.
    for (int i = 0; i < kDiscTypeCount; ++i)
        context->mediaObjects[i]->table = driver ? driver->tables[i] : nullptr;
}

std::int32_t GetMediaDiscTypeIndex(const MediaObject* object)
{
    if (!object || !object->owner)
        return 0;
    // The position is found by comparing addresses. A result of 0 means either the first disc type
    // or an object that was not found.
    for (int i = 0; i < kDiscTypeCount; ++i)
        if (object->owner->mediaObjects[i] == object)
            return i;
    return 0;
}

const std::uint8_t* GetSenseData(DriverContext* context)
{
    return context && context->recorder ? context->recorder->getSenseBuffer() : nullptr;
}

void GetSenseInfo(DriverContext* context, SenseInfo* out)
{
    const std::uint8_t* sense = GetSenseData(context);
    *out = sense ? DecodeSense(sense, kSenseBytes) : SenseInfo{};
}

std::int32_t GetSenseKey(DriverContext* context)
{
    SenseInfo info;
    GetSenseInfo(context, &info);
    return info.key;
}

orbx::IString* FormatHexDump(DriverContext* context, const std::uint8_t* data, std::uint32_t length,
                             std::uint32_t bytesPerLine)
{
    if (!context || !context->owner)
        return nullptr;
    return context->owner->CreateString(FormatHexDumpText(data, length, bytesPerLine).c_str(), -1);
}
