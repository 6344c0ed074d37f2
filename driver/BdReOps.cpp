#include "driver/BdReOps.h"

#include <algorithm>
#include <cstring>

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "device/CRAAreaFormat.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcFormat.h"
#include "device/MmcSpeeds.h"
#include "driver/RACaps.h"
#include "driver/RandomAccessOps.h"
#include "driver/RecordingCommands.h"
#include "driver/TrackState.h"
#include "tavu/ByteReader.h"

namespace {

constexpr int kFullFormat = 0x00;
constexpr int kBdReProfile = 0x43;
constexpr std::int32_t kArea = 1;
constexpr std::uint32_t kBlockBytes = 2048;
constexpr std::uint32_t kBlockingFactor = 32;
constexpr int kFormatWaitMinutes = 80;

// Descriptor type of the current capacity descriptor.
enum CurrentDescriptor : std::uint8_t { kReserved, kUnformatted, kFormatted, kNoMedium };

} // namespace

bool FindFormatDescriptor(const std::vector<std::uint8_t>& reply, int formatType, std::uint8_t out[8])
{
    const FormatCapacityList list(reply);
    for (std::size_t i = 1; i < list.count(); ++i)
        if (list.formatType(i) == formatType) {
            std::memcpy(out, list.descriptor(i), 8);
            return true;
        }
    return false;
}

std::int32_t GetCapacityBdRe(MediaObject* object)
{
    DriverContext* context = RecorderContextOf(object);
    std::uint8_t* info = nullptr;
    if (!context || !MMCReadDiscInformation(context, &info, false, true))
        return 0;
    const std::uint8_t discStatus = info[2] & 0x03;
    FreeReply(info);
    // A complete disc takes no more data.
    if (discStatus > 1 || !object->table->enumFormats)
        return 0;
    auto formats = orbx::Ref<orbx::IEnum>::adopt(object->table->enumFormats(object, kArea));
    std::uint64_t largest = 0;
    while (formats && formats->HasMore()) {
        auto entry = orbx::Ref<orbx::IRAAreaFormat>::adopt(
            static_cast<orbx::IRAAreaFormat*>(formats->Next(orbx::iid::RAAreaFormat)));
        if (entry)
            largest = std::max(largest, entry->GetBlockCount());
    }
    return static_cast<std::int32_t>(largest);
}

orbx::IEnum* EnumFormatsBdRe(MediaObject* object, std::int32_t)
{
    DriverContext* context = RecorderContextOf(object);
    std::vector<std::uint8_t> reply;
    std::uint8_t descriptor[8];
    if (!context || !MMCReadFormatCapacities(context, &reply) || !FindFormatDescriptor(reply, kFullFormat, descriptor))
        return nullptr;
    const std::uint64_t n = tavu::ByteReader(descriptor, sizeof descriptor).u32BEAt(0);
    return EnumerateFormats({new orbx::CRAAreaFormat(1, 0, kBlockBytes, kBlockingFactor, n, 0, n, n, 0)});
}

bool FormatRATrackBdRe(MediaObject* object, std::int32_t, orbx::IRAAreaFormat*, MediaProgress progress,
                       void* argument)
{
    DriverContext* context = RecorderContextOf(object);
    std::vector<std::uint8_t> reply;
    std::uint8_t descriptor[8];
    if (!context || !MMCReadFormatCapacities(context, &reply) || !FindFormatDescriptor(reply, kFullFormat, descriptor))
        return false;
    if (FormatCapacityList(reply).descriptorType(0) == kReserved)
        return false;
    return MMCFormatUnitWait(context, descriptor, kFormatWaitMinutes, progress, argument);
}

bool GetRACapsBdRe(MediaObject* object, RACaps* caps)
{
    if (!caps)
        return false;
    *caps = RACaps{};
    DriverContext* context = RecorderContextOf(object);
    if (context && MMCHasProfile(context, kBdReProfile))
        caps->read = caps->write = caps->verify = caps->writeAndVerify = 1;
    ApplyRACapsProperties(object, caps);
    return true;
}

bool ReadTrackStateBdRe(MediaObject* object, std::int32_t area, TrackState* state)
{
    if (!state || area > kArea)
        return false;
    *state = TrackState{};
    DriverContext* context = RecorderContextOf(object);
    std::vector<std::uint8_t> reply;
    if (!context || !MMCReadFormatCapacities(context, &reply))
        return false;
    const FormatCapacityList list(reply);
    if (list.count() == 0 || list.descriptorType(0) == kReserved)
        return false;
    const std::uint8_t usable = list.descriptorType(0) != kUnformatted;
    state->size = state->used = list.blocks(0);
    for (int i = 3; i <= 6; ++i)
        state->flags[i] = usable;
    state->maxWriteSpeed = MMCGetMaxWritePerformance(context);
    state->maxReadSpeed = MMCGetMaxReadPerformance(context);
    return true;
}
