#pragma once
// What the two read-ahead streams share about their transfer buffer: its shape (bytes as
// blocks of 1, a source read of at most 64 KiB) and the take-out step.
#include "core/CBuffer.h"
#include "orbx/Ref.h"

#include <cstdint>

namespace orbx {

class IStatusDevice;

namespace readahead {

// The most bytes the filler reads from the source at once.
inline constexpr std::int32_t kFillStepBytes = 65536;
// The progress kind of a fill pass on the calling thread.
inline constexpr std::uint32_t kPrefillProgress = 9;

// A buffer of bufferBytes blocks of 1 byte; -120 with BYTES through sd when it has no
// memory.
Ref<CBuffer> makeBuffer(IStatusDevice* sd, std::uint32_t bufferBytes);

enum class TakeOut {
    Taken,      // taken bytes were copied (possibly 0)
    Failed,     // the buffer failed; what it copied does not count
};

// Takes at most wanted bytes that are ready into destination, without waiting.
TakeOut takeOut(CBuffer* buffer, void* destination, std::uint32_t wanted, std::uint32_t* taken);

} // namespace readahead

} // namespace orbx
