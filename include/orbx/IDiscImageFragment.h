#pragma once
// A run of blocks to be written at a disc address. The stream's block count is the run's
// length. Immutable once made.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IBlockReadStream;

// Kind bit: the stream is a one-pass view of a read-ahead buffer and cannot be read again.
inline constexpr std::int32_t kFragmentReadOnce = 4;

class IDiscImageFragment : public IInterface {
public:
    // Disc address of the first block.
    virtual std::int64_t GetStart() = 0;                                     // slot 3
    // With a reference.
    virtual IBlockReadStream* GetStream() = 0;                               // slot 4
    virtual std::int32_t GetKind() = 0;                                      // slot 5
    // Share in the whole image, for progress; -1.0 when none was given.
    virtual double GetWeight() = 0;                                          // slot 6
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 7

protected:
    ~IDiscImageFragment() = default;
};

} // namespace orbx
