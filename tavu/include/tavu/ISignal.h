#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

// A manual-reset event: once set it stays set for every present and later waiter until reset.
class ISignal : public virtual IBase {
public:
    virtual void set() = 0;                                    // slot 0
    virtual void reset() = 0;                                  // slot 1
    // A poll that never blocks.
    virtual bool isSet() = 0;                                  // slot 2
    // True when the signal is set within the time-out; -1 waits without limit, 0 polls.
    // Negative time-outs and those beyond 4,294,967,294 also wait without limit.
    virtual bool wait(std::int64_t timeoutMs) = 0;             // slot 3
};

} // namespace tavu
