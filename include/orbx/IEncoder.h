#pragma once
// An encoder (10003): a constant-format sound stream becomes a byte read stream. Plug-in
// encoders ("CreateEncoder") and the built-in ones share it. Counts are interlocked.
#include "orbx/SoundFormat.h"
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IConstFormatSoundStream;
class IReadStream;

class IEncoder : public IInterface {
public:
    // A new read stream with one reference, or null; it holds its own reference to source.
    virtual IReadStream* Encode(IConstFormatSoundStream* source, void* progressContext,
                                SoundProgressCallback progress) = 0;              // slot 3
    virtual const char* GetName() = 0;                                            // slot 4
    // The index-th file extension the encoder writes.
    virtual const char* GetExtension(std::int32_t index) = 0;                     // slot 5
    virtual std::int32_t GetExtensionCount() = 0;                                 // slot 6
    // Destroys the object, and frees it when bit 0 of flags is set.
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                     // slot 7

protected:
    ~IEncoder() = default;
};

} // namespace orbx
