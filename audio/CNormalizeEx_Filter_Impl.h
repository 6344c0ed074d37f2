#pragma once
// "NORMALIZE" when the audio-processing module tonekit.dll is at hand: an analyser object of
// the module measures the track's level, and the module turns the difference between the
// filter's target level (89.0 unless set) and the measured one into the gain.
#include "audio/CNormalizeSoundStream.h"
#include "orbx/INormalizeFilter.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/InterfaceNumbers.h"

#include <cstdint>

namespace orbx {

class CNormalizeEx_Filter_Impl final
    : public TAudioObject_Impl<CNormalizeEx_Filter_Impl, INormalizeFilter, iid::Filter,
                               iid::NormalizeFilter> {
public:
    class CSoundStream_Impl;

    // Null: the filter works only over constant-format sources.
    ISoundStream* CreateStream(ISoundStream* source) override;                    // slot 3
    // A stream with the target level 0.0.
    ISoundStream* CreateStream(IConstFormatSoundStream* source) override;         // slot 4
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream* source) override;  // slot 5
    // A stream with the filter's target level.
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream* source) override;  // slot 6
    const char* GetName() override;                                               // slot 7
    void SetTargetLevel(double level) override;                                   // slot 8
    double GetTargetLevel() override;                                             // slot 9
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }      // slot 10
    // Whether tonekit.dll loads; once loaded it stays.
    virtual bool IsAvailable();                                                   // slot 11

private:
    double targetLevel_ = 89.0;
};

class CNormalizeEx_Filter_Impl::CSoundStream_Impl final : public CNormalizeSoundStream {
public:
    // Before the pass the gain is 67,500 (about +0.26 dB). Failed from the start without the
    // module, its analyser or its level conversion.
    CSoundStream_Impl(IConstFormatSoundStream* source, double targetLevel);

    // Pass 0: the analyser's init, every chunk of the track through its process, its result,
    // and the gain that the module gives for the difference to the target. No progress is
    // reported. Later passes do nothing and succeed.
    bool RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress) override;  // slot 9

    double measuredLevel() const { return measuredLevel_; }

private:
    ~CSoundStream_Impl() override;

    double targetLevel_;
    double measuredLevel_ = 0.0;
    void* analyser_ = nullptr;
    void* convertDelta_ = nullptr;
};

} // namespace orbx
