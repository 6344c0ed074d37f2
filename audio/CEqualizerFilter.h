#pragma once
// "EQUALIZER": streams that shape CD audio with one of the equaliser presets of the
// audio-processing module tonekit.dll. The filter exists for the chain only when the module
// loads (IsAvailable); its setting is the equaliser data, null until set.
#include "audio/IEqualizerFilter.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/InterfaceNumbers.h"

#include <cstdint>

namespace orbx {

class CEqualizerFilter final
    : public TAudioObject_Impl<CEqualizerFilter, IEqualizerFilter, iid::Filter, iid::EqualizerFilter> {
public:
    // Null: the filter works only over constant-format sources.
    ISoundStream* CreateStream(ISoundStream* source) override;                    // slot 3
    // A stream without equaliser data: the audio passes unchanged.
    ISoundStream* CreateStream(IConstFormatSoundStream* source) override;         // slot 4
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream* source) override;  // slot 5
    // A stream with the filter's equaliser data.
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream* source) override;  // slot 6
    const char* GetName() override;                                               // slot 7
    // data may be null.
    void SetEqualizerData(tavu::P<CEqualizerData> data) override;                 // slot 8
    tavu::P<CEqualizerData> GetEqualizerData() override;                          // slot 9
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }      // slot 10
    // Whether tonekit.dll loads; once loaded it stays.
    virtual bool IsAvailable();                                                   // slot 11

private:
    tavu::P<CEqualizerData> equalizerData_;
};

} // namespace orbx
