#pragma once
// The manager's feedback while a command runs: what the drives' own status devices send
// (a drive's disc write reports there, not to the writer's device) reaches the report.
// Installed by the constructor and removed by the destructor, so that no drive thread
// calls it after the command has gone. While it is installed the drives build no message of
// the high-rate debug class (4), of which the report shows nothing; their plain texts
// (class 3) still come, since one of them may say why a command was given up.
#include "orbx/IFeedback.h"

#include <cstdint>

namespace host {

class OrbxLibrary;
class Report;

class HostFeedback final : public orbx::IFeedback {
public:
    HostFeedback(const OrbxLibrary& library, Report& report);
    ~HostFeedback();
    HostFeedback(const HostFeedback&) = delete;
    HostFeedback& operator=(const HostFeedback&) = delete;

    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    bool OnMessage(orbx::IInterface* drive, std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                   orbx::IProperties* parameters) override;
    bool OnProgress(orbx::IInterface* drive, std::int32_t kind, std::int32_t percent) override;
    bool OnProgress2(orbx::IInterface* drive, std::int32_t kind, std::int32_t percent) override;
    bool IsAborted(orbx::IInterface* drive, std::int32_t kind) override;
    bool OnSpeed(orbx::IInterface* drive, std::int32_t kind, std::uint64_t value) override;
    void DeletingDestructor(std::uint32_t flags) override;

private:
    const OrbxLibrary& library_;
    Report& report_;
};

} // namespace host
