#pragma once
// The decoder of orbxWAV.dll: "WAV", one extension "wav".
#include "orbx/IDecoder.h"
#include "core/CInterface_Impl.h"

namespace orbxwav {

class CWavDecoder final : public orbx::CInterface_Impl<orbx::IDecoder, orbx::iid::Main> {
public:
    // A stream over source even when it is no WAV file the decoder reads (IsValid then
    // false); null for a null source or without memory.
    orbx::ISoundStream* CreateStream(orbx::IReadStream* source) override;       // slot 3
    const char* GetName() override;                                             // slot 4
    const char* GetExtension(std::int32_t index) override;                      // slot 5
    std::int32_t GetExtensionCount() override;                                  // slot 6
};

} // namespace orbxwav
