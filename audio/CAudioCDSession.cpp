#include "audio/CAudioCDSession.h"

#include "audio/AudioCDLayout.h"
#include "audio/AudioManager.h"
#include "audio/CDAudioStream.h"
#include "audio/IEqualizerFilterDesc.h"
#include "orbx/INormalizeFilterDesc.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "format/FormatObjects.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IFilterDesc.h"
#include "orbx/IReadStream.h"

#include <limits>
#include <new>
#include <vector>

namespace orbx {

namespace {

// CD-DA as the session records it: the track mode of audio, the sector format of 2352-byte
// audio blocks, and the control nibble of a two-channel track without pre-emphasis.
constexpr std::int32_t kAudioTrackMode = 3;
constexpr std::int32_t kAudioSectorFormat = -3;
constexpr std::int32_t kAudioControl = 0;
// The status-device filter spreads the chain's progress (kind 6) over the tracks, mirrored
// as kind 8.
constexpr std::int32_t kChainProgressKind = 6;
constexpr std::int32_t kSessionProgressKind = 8;

// Type ids compare with only the ASCII letters folded.
bool sameTypeId(IString* id, const wchar_t* expected)
{
    const wchar_t* text = id ? id->GetW() : nullptr;
    if (!text)
        return false;
    auto fold = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c - L'A' + L'a') : c; };
    for (; *text && *expected; ++text, ++expected)
        if (fold(*text) != fold(*expected))
            return false;
    return *text == *expected;
}

// The chain's settings that the segment's filter descriptions ask for; other kinds of
// description are ignored.
void applyFilters(IAudioSegment* segment, std::uint32_t* flags, CDAudioStreamOptions* options)
{
    auto filters = Ref<IEnum>::adopt(segment->EnumFilters());
    if (!filters)
        return;
    while (filters->HasMore()) {
        auto desc = Ref<IFilterDesc>::adopt(static_cast<IFilterDesc*>(filters->Next(iid::FilterDesc)));
        if (!desc)
            continue;
        auto typeId = Ref<IString>::adopt(desc->GetTypeId());
        if (sameTypeId(typeId.get(), L"audio.filter.normalize")) {
            if (auto normalize = queryAs<INormalizeFilterDesc>(desc.get(), iid::NormalizeFilterDesc)) {
                *flags |= CDAudioStreamFlags::Normalize;
                options->normalizeTarget = normalize->GetTargetLevel();
            }
        } else if (sameTypeId(typeId.get(), L"audio.filter.equalizer")) {
            if (auto equalize = queryAs<IEqualizerFilterDesc>(desc.get(), iid::EqualizerFilterDesc)) {
                *flags |= CDAudioStreamFlags::Equalize;
                options->equalizerData = equalize->GetEqualizerData();
            }
        }
    }
}

// pregap blocks of zeros, as 2352-byte blocks.
Ref<IBlockReadStream> silence(IManager* manager, std::int32_t pregap, IStatusDevice* device)
{
    auto zeros = Ref<IReadStream>::adopt(
        manager->CreateNullStream(std::uint64_t(pregap) * kCDAudioBlockBytes, device));
    if (!zeros)
        return nullptr;
    return Ref<IBlockReadStream>::adopt(manager->CreateNormal2BlockStream(zeros.get(), kCDAudioBlockBytes, device));
}

} // namespace

bool CAudioCDSession::Build(IAudioComponent* component, IStatusDevice* statusDevice,
                            IStatusDevice* currentStatusDevice, std::uint32_t creationFlags, double defaultPause,
                            std::int32_t firstAddress)
{
    descriptor_.reset();
    stream_.reset();
    IManager* manager = AudioManager();
    if (!component || !manager)
        return false;
    try {
        std::vector<Ref<IAudioSegment>> segments;
        auto all = Ref<IEnum>::adopt(component->EnumSegments());
        while (all && all->HasMore())
            segments.push_back(Ref<IAudioSegment>::adopt(static_cast<IAudioSegment*>(all->Next(iid::AudioSegment))));
        const auto count = static_cast<std::uint32_t>(segments.size());
        if (count == 0 || count > kMaxAudioTracks)
            return false;

        SessionLayoutPtr layout = MakeDefaultLayout(count);
        layout->readMode = 0;
        layout->blockSize = kCDAudioBlockBytes;
        std::vector<Ref<IBlockReadStream>> parts;
        parts.reserve(2 * count);
        auto progress = Ref<IStatusDevice>::adopt(CreateStatusDeviceFilter(
            currentStatusDevice ? currentStatusDevice : statusDevice, kChainProgressKind,
            static_cast<std::int32_t>(count), kSessionProgressKind));
        if (!progress)
            return false;

        std::int32_t address = firstAddress;
        for (std::uint32_t i = 0; i < count; ++i) {
            IAudioSegment* segment = segments[i].get();
            if (!segment)
                return false;
            const std::int32_t pregap = TrackPregapBlocks(std::int32_t(i), segment->GetPause(), defaultPause);
            Ref<IBlockReadStream> gap = silence(manager, pregap, statusDevice);
            if (!gap)
                return false;

            std::uint32_t flags = (creationFlags & 1) ? CDAudioStreamFlags::FailOnReadError : 0;
            CDAudioStreamOptions options;
            applyFilters(segment, &flags, &options);
            auto source = Ref<IString>::adopt(segment->GetSource());
            auto track = Ref<IBlockReadStream>::adopt(
                CreateCDAudioBlockStream(source.get(), flags, options, kCDAudioBlockBytes, progress.get()));
            NextStatusFilterStep(progress.get());
            if (!track)
                return false;

            // The track's length and the addresses after it are 32-bit words of the layout: a
            // length that a plug-in's size or duration makes larger than they hold is no track.
            const std::uint64_t blocks = track->GetBlockCount();
            const std::int64_t room = std::numeric_limits<std::int32_t>::max() - (std::int64_t{address} + pregap);
            if (room < 0 || blocks > std::uint64_t(room))
                return false;
            const auto length = static_cast<std::int32_t>(blocks);
            SessionTrackEntry& entry = layout->track(i);
            entry.number = std::int32_t(i) + 1;
            entry.control = kAudioControl;
            entry.length = length;
            entry.pregap = pregap;
            entry.start = address + pregap;
            entry.trackMode = kAudioTrackMode;
            entry.sectorFormat = kAudioSectorFormat;
            address += pregap + length;
            parts.push_back(std::move(gap));
            parts.push_back(std::move(track));
        }

        std::vector<IBlockReadStream*> raw;
        raw.reserve(parts.size());
        for (const auto& part : parts)
            raw.push_back(part.get());
        auto joined = Ref<IBlockReadStream>::adopt(
            manager->CreateConcatBlockReadStream(raw.data(), static_cast<std::uint32_t>(raw.size()), statusDevice));
        auto descriptor = Ref<ISessionDescriptor>::adopt(CreateSessionDescriptor(*layout));
        if (!joined || !descriptor)
            return false;
        descriptor_ = std::move(descriptor);
        stream_ = std::move(joined);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace orbx
