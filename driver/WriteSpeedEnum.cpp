#include "driver/WriteSpeedEnum.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/CEnumInterfaceCollHolder.h"
#include "device/CWriteSpeedDescriptor.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/MmcSpeeds.h"
#include "device/SpeedFactor.h"
#include "driver/WriteSpeedPerformance.h"
#include "orbx/WriterCaps.h"
#include "tavu/ByteReader.h"

namespace {

using Descriptors = std::vector<orbx::IWriteSpeedDescriptor*>;

// The speeds found so far, each holding one reference; never one kB/s twice.
class SpeedList {
public:
    explicit SpeedList(std::int32_t discType) : discType_(discType) {}
    ~SpeedList()
    {
        for (orbx::IWriteSpeedDescriptor* d : speeds_)
            d->Release();
    }
    SpeedList(const SpeedList&) = delete;
    SpeedList& operator=(const SpeedList&) = delete;

    void add(std::int32_t kbps)
    {
        for (orbx::IWriteSpeedDescriptor* d : speeds_)
            if (d->GetKBps() == static_cast<double>(kbps))
                return;
        speeds_.reserve(speeds_.size() + 1);
        speeds_.push_back(new orbx::CWriteSpeedDescriptor(discType_, kbps));
    }
    // A drive-reported speed at the nearest standard step; the value taken, 0 when off the steps.
    std::int32_t addSnapped(std::uint32_t kbps)
    {
        const auto value = static_cast<std::int32_t>(orbx::SnapToStandardWriteSpeed(discType_, kbps));
        if (value != 0)
            add(value);
        return value;
    }
    void sort()
    {
        std::sort(speeds_.begin(), speeds_.end(),
                  [](orbx::IWriteSpeedDescriptor* a, orbx::IWriteSpeedDescriptor* b) { return a->GetKBps() < b->GetKBps(); });
    }
    // The enumeration takes over the list's references; null, the list kept, when it cannot be made.
    orbx::IEnum* release()
    {
        auto* holder = new (std::nothrow) orbx::CEnumInterfaceCollHolder<Descriptors>(std::move(speeds_));
        speeds_.clear();
        return holder;
    }

private:
    std::int32_t discType_;
    Descriptors speeds_;
};

} // namespace

orbx::IEnum* EnumWriteSpeedsFromPerformance(MediaObject* object)
{
    std::uint8_t* reply = nullptr;
    int count = 60;
    if (!QueryWriteSpeedPerformance(object, &reply, &count))
        return EnumWriteSpeedsFromSpeedRow(object);
    try {
        SpeedList list(GetMediaDiscTypeIndex(object));
        tavu::ByteReader bytes(reply, 8 + static_cast<std::size_t>(count) * kPerformanceDescriptorBytes);
        for (int i = 0; i < count; ++i)
            if (list.addSnapped(bytes.u32BEAt(8 + static_cast<std::size_t>(i) * kPerformanceDescriptorBytes + 12)) == 0)
                break;  // the drive's list is no longer in standard steps; what follows is not trusted
        FreeReply(reply);
        reply = nullptr;
        list.sort();
        return list.release();
    } catch (const std::bad_alloc&) {
        FreeReply(reply);
        return nullptr;
    }
}

orbx::IEnum* EnumWriteSpeedsFromCapabilities(MediaObject* object)
{
    DriverContext* context = object ? object->context : nullptr;
    std::uint8_t* page = nullptr;
    if (!context || !GetCapabilitiesPage(context, &page))
        return EnumWriteSpeedsFromSpeedRow(object);
    // MMC capabilities page: descriptor count at bytes 30-31, 4-byte descriptors from byte 32
    // with the speed in their bytes 2-3; never more than the page holds.
    const std::size_t size = page[1] + 2u;
    tavu::ByteReader bytes(page, size);
    const std::uint32_t listed = bytes.u16BEAt(30);
    if (listed == 0) {
        FreeReply(page);
        return EnumWriteSpeedsFromSpeedRow(object);
    }
    const std::uint32_t fits = page[1] >= 30 ? (page[1] - 30u) / 4 : 0;
    const std::uint32_t count = std::min(listed, fits);
    try {
        SpeedList list(GetMediaDiscTypeIndex(object));
        for (std::uint32_t i = 0; i < count; ++i)
            list.addSnapped(bytes.u16BEAt(34 + 4 * static_cast<std::size_t>(i)));
        FreeReply(page);
        page = nullptr;
        list.sort();
        return list.release();
    } catch (const std::bad_alloc&) {
        FreeReply(page);
        return nullptr;
    }
}

orbx::IEnum* EnumWriteSpeedsFromSpeedRow(MediaObject* object)
{
    if (!object || !object->table || !object->table->getWriterCaps)
        return nullptr;
    WriterCaps caps;
    std::memset(&caps, 0, sizeof caps);
    object->table->getWriterCaps(object, &caps);
    if (!caps.speedSteps)
        return nullptr;
    const std::int32_t discType = GetMediaDiscTypeIndex(object);
    try {
        SpeedList list(discType);
        for (const std::int32_t* factor = caps.speedSteps; *factor != 0; ++factor) {
            const std::int32_t kbps = orbx::SpeedFactorToKBps(*factor, discType);
            if (kbps != 0)
                list.add(kbps);
        }
        return list.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
