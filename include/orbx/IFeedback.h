#pragma once
// The host's receiver of every message and progress report that reaches the manager
// unfiltered. drive is the sender's drive interface (number 5) or null. It may be called
// from several threads at once.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IProperties;

class IFeedback : public IInterface {
public:
    virtual bool OnMessage(IInterface* drive, std::int32_t context1, std::int32_t context2,
                           std::int32_t messageId, IProperties* parameters) = 0;  // slot 3
    virtual bool OnProgress(IInterface* drive, std::int32_t kind, std::int32_t percent) = 0;   // slot 4
    virtual bool OnProgress2(IInterface* drive, std::int32_t kind, std::int32_t percent) = 0;  // slot 5
    virtual bool IsAborted(IInterface* drive, std::int32_t kind) = 0;        // slot 6
    virtual bool OnSpeed(IInterface* drive, std::int32_t kind, std::uint64_t value) = 0;  // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IFeedback() = default;
};

} // namespace orbx
