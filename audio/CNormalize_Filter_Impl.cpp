#include "audio/CNormalize_Filter_Impl.h"


#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace orbx {

namespace {

constexpr std::size_t kBlock = 512;
// A chunk whose peak square stays below this is silence.
constexpr std::int32_t kSilentPeak = 16;

// A new stream over source, or null without memory: nothing is thrown out of a filter's slot.
CNormalize_Filter_Impl::CSoundStream_Impl* newStream(IConstFormatSoundStream* source)
{
    try {
        return new CNormalize_Filter_Impl::CSoundStream_Impl(source, 0.0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

ISoundStream* CNormalize_Filter_Impl::CreateStream(ISoundStream*)
{
    return nullptr;
}

ISoundStream* CNormalize_Filter_Impl::CreateStream(IConstFormatSoundStream* source)
{
    return newStream(source);
}

IConstFormatSoundStream* CNormalize_Filter_Impl::CreateConstFormatStream(ISoundStream*)
{
    return nullptr;
}

IConstFormatSoundStream* CNormalize_Filter_Impl::CreateConstFormatStream(IConstFormatSoundStream* source)
{
    return newStream(source);
}

const char* CNormalize_Filter_Impl::GetName()
{
    return "NORMALIZE";
}

CNormalize_Filter_Impl::CSoundStream_Impl::CSoundStream_Impl(IConstFormatSoundStream* source,
                                                             double initialGain)
    : CNormalizeSoundStream(source, static_cast<std::int32_t>(initialGain * 65536.0))
{
}

CNormalize_Filter_Impl::CSoundStream_Impl::ChunkStats
CNormalize_Filter_Impl::CSoundStream_Impl::measure(const std::int16_t* samples, std::size_t count)
{
    ChunkStats stats;
    std::size_t head = count % kBlock;
    for (std::size_t i = 0; i < head; ++i) {
        std::int32_t square = std::int32_t{samples[i]} * samples[i];
        stats.energy += square;
        stats.peak = std::max(stats.peak, square);
    }
    for (std::size_t at = head; at < count; at += kBlock) {
        // 512 squares of at most 2^11 sum to at most 2^31: unsigned 32 bits hold it.
        std::uint32_t sum = 0;
        std::uint32_t top = 0;
        for (std::size_t i = at; i < at + kBlock; ++i) {
            std::int32_t t = samples[i] >> 4;
            std::uint32_t square = static_cast<std::uint32_t>(t * t);
            sum += square;
            top = std::max(top, square);
        }
        stats.energy += std::int64_t{sum} * 256;
        stats.peak = std::max(stats.peak, static_cast<std::int32_t>(top * 256));
    }
    return stats;
}

std::int32_t CNormalize_Filter_Impl::CSoundStream_Impl::gainFor(std::int64_t energy,
                                                               std::int64_t samples,
                                                               std::int32_t peak)
{
    if (samples <= 0)
        return 0;
    double rms = std::sqrt(static_cast<double>(energy) / static_cast<double>(samples));
    double g = 4095.0 / rms;
    auto peakSample = static_cast<std::int64_t>(std::sqrt(static_cast<double>(peak)) + 0.5);
    // A tiny rms asks for more than 32 bits hold; the peak limit below lowers any such gain,
    // so holding it at the largest value gives the same result.
    double wanted = std::min(g * 32767.0, 2147483647.0);
    std::int64_t gain = static_cast<std::int64_t>(wanted);
    if (peakSample > 0 && peakSample * gain >= (std::int64_t{1} << 31))
        gain = std::int64_t{32767} * 65536 / peakSample;
    return static_cast<std::int32_t>(gain);
}

bool CNormalize_Filter_Impl::CSoundStream_Impl::RunPass(std::uint32_t pass, void* context,
                                                        SoundProgressCallback progress)
{
    if (pass != 0)
        return true;
    try {
        return analyse(context, progress);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool CNormalize_Filter_Impl::CSoundStream_Impl::analyse(void* context, SoundProgressCallback progress)
{
    ScratchBlock scratch(kWorkBytes);
    gain_ = 65536;
    source_->Rewind();

    std::int64_t energy = 0, samples = 0, silentEnergy = 0, silentSamples = 0;
    std::int32_t peak = 0;
    float secondsDone = 0;
    // In seconds with their fraction: whole seconds made the progress of a track of half a
    // second infinite, and that of one and a half reach 1.5.
    auto duration = static_cast<float>(static_cast<double>(source_->GetDurationMs()) / 1000.0);

    if (!source_->IsEnd()) {
        for (;;) {
            if (source_->HasFailed())
                break;
            std::uint32_t bytes = 0;
            SoundFormat format{};
            if (!source_->Read(scratch.data(), kWorkBytes, &bytes, &format))
                break;
            bytes = std::min(bytes, kWorkBytes);
            std::size_t n = bytes / 2;
            ChunkStats chunk = measure(reinterpret_cast<const std::int16_t*>(scratch.data()), n);
            if (chunk.peak < kSilentPeak) {
                // Silence before the first sound is not part of the track's level.
                if (samples != 0) {
                    energy += chunk.energy;
                    samples += static_cast<std::int64_t>(n);
                    peak = std::max(peak, chunk.peak);
                    silentEnergy += chunk.energy;
                    silentSamples += static_cast<std::int64_t>(n);
                }
            } else {
                // A pause of two seconds or more between pieces leaves the statistics.
                std::int64_t pause = std::int64_t{format.channels} * format.samplesPerSecond * 2;
                if (silentSamples >= pause) {
                    energy -= silentEnergy;
                    samples -= silentSamples;
                }
                silentEnergy = silentSamples = 0;
                energy += chunk.energy;
                samples += static_cast<std::int64_t>(n);
                peak = std::max(peak, chunk.peak);
            }
            if (format.samplesPerSecond && format.channels)
                secondsDone += static_cast<float>(n) / static_cast<float>(format.samplesPerSecond)
                               / static_cast<float>(format.channels);
            // A duration the source cannot tell gives no share of it.
            const float fraction = duration > 0 ? std::min(secondsDone / duration, 1.0f) : 0.0f;
            if (progress && !progress(context, fraction))
                break;
            if (source_->IsEnd())
                break;
        }
    }
    // Silence at the end is never part of the level, however short.
    energy -= silentEnergy;
    samples -= silentSamples;
    gain_ = gainFor(energy, samples, peak);
    if (source_->HasFailed())
        return false;
    return source_->Rewind();
}

} // namespace orbx
