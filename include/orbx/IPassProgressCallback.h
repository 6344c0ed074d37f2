#pragma once
// Progress of a run of passes, as steps within each pass (149).
#include "orbx/SoundFormat.h"
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IPassProgressCallback : public IInterface {
public:
    virtual void Reset() = 0;                                                     // slot 3
    // 0 steps changes nothing.
    virtual void BeginPass(std::uint32_t steps) = 0;                              // slot 4
    // False once the pass has all its steps or the work was aborted.
    virtual bool Step() = 0;                                                      // slot 5
    virtual bool IsAborted() = 0;                                                 // slot 6
    // The callback and its context, to hand to a sound stream's Prepare or RunPass; it lives
    // as long as this object.
    virtual const SoundProgress* GetCallback() = 0;                               // slot 7

protected:
    ~IPassProgressCallback() = default;
};

} // namespace orbx
