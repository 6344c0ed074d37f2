#pragma once
// What to read back from a disc after writing, and what to compare it with.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IVerifier;

class IDiscImageVerifier : public IInterface {
public:
    // Disc address of the first block to compare.
    virtual std::int64_t GetStart() = 0;                                     // slot 3
    // The read mode to read the disc back in.
    virtual std::int32_t GetReadMode() = 0;                                  // slot 4
    // With a reference.
    virtual IVerifier* GetVerifier() = 0;                                    // slot 5
    // Share in the whole verification, for progress.
    virtual double GetWeight() = 0;                                          // slot 6
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 7

protected:
    ~IDiscImageVerifier() = default;
};

} // namespace orbx
