#pragma once
// "NORMALIZE" where no audio-processing module is at hand: the stream measures the track
// itself (mean square and peak of the samples, silence taken out) and aims at a root mean
// square of about 2,047 (some 24 dB below full scale), as far as the peak allows. The filter
// has no settings.
#include "audio/CNormalizeSoundStream.h"
#include "orbx/IFilter.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/InterfaceNumbers.h"

#include <cstddef>
#include <cstdint>

namespace orbx {

class CNormalize_Filter_Impl final
    : public TAudioObject_Impl<CNormalize_Filter_Impl, IFilter, iid::Filter> {
public:
    class CSoundStream_Impl;

    // Null: the filter works only over constant-format sources.
    ISoundStream* CreateStream(ISoundStream* source) override;                    // slot 3
    // A stream with gain 0: it delivers silence until its pass has run.
    ISoundStream* CreateStream(IConstFormatSoundStream* source) override;         // slot 4
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream* source) override;  // slot 5
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream* source) override;  // slot 6
    const char* GetName() override;                                               // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }      // slot 8
};

class CNormalize_Filter_Impl::CSoundStream_Impl final : public CNormalizeSoundStream {
public:
    // The measure of one chunk of samples: its energy and its peak (a square).
    struct ChunkStats {
        std::int64_t energy = 0;
        std::int32_t peak = 0;
    };

    // initialGain in units of 1.0, truncated to 16.16.
    CSoundStream_Impl(IConstFormatSoundStream* source, double initialGain);

    // Pass 0 reads the whole track, sets the gain and rewinds the source. A progress callback
    // that answers false ends the reading early; the gain then comes from what was read.
    bool RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress) override;  // slot 9

    // The first count mod 512 samples count exactly; the rest, in blocks of 512, count with
    // their low four bits dropped, so that a block sums in 32 bits.
    static ChunkStats measure(const std::int16_t* samples, std::size_t count);
    // 0 for no counted samples; else 4095 / rms in 16.16, lowered so that the peak (a square)
    // stays within 16 bits.
    static std::int32_t gainFor(std::int64_t energy, std::int64_t samples, std::int32_t peak);

private:
    // The pass; throws std::bad_alloc when its scratch block cannot be had.
    bool analyse(void* context, SoundProgressCallback progress);
};

} // namespace orbx
