#pragma once
// The feedback a manager gets when the host gives none: each message as text lines on the
// debugger output; it never aborts.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IFeedback.h"

#include <atomic>
#include <cstdint>

namespace orbx {

class IString;

class CDebugFeedback_Impl final : public CThreadSafeInterface_Impl<IFeedback, iid::Feedback> {
public:
    // Keeps no manager: the manager's own default feedback must not keep it alive, and a
    // host may hold the feedback longer than the manager lives.
    CDebugFeedback_Impl();

    // How long a look for a debug-output monitor holds, in microseconds of the library's clock.
    static constexpr std::int64_t kMonitorLookMicros = 100000;

    bool OnMessage(IInterface* drive, std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                   IProperties* parameters) override;                        // slot 3
    bool OnProgress(IInterface* drive, std::int32_t kind, std::int32_t percent) override;   // slot 4
    bool OnProgress2(IInterface* drive, std::int32_t kind, std::int32_t percent) override;  // slot 5
    bool IsAborted(IInterface* drive, std::int32_t kind) override;           // slot 6
    bool OnSpeed(IInterface* drive, std::int32_t kind, std::uint64_t value) override;  // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 8

private:
    ~CDebugFeedback_Impl() override;

    // Whether anyone reads the debugger output: an attached debugger, or a debug-output
    // monitor (whose shared buffer then exists).
    bool outputIsRead();

    IString* lastErrorName_;
    IString* fileNameName_;
    IString* messageName_;
    std::atomic<bool> monitorFound_{false};
    // When the monitor was last looked for; INT64_MIN before the first look.
    std::atomic<std::int64_t> monitorLookedAt_{INT64_MIN};
};

} // namespace orbx
