#pragma once
// The status device this program hands to the steps it runs (saving an image, the writer):
// progress and rates go to the report's line, error messages to the report. It lives on the
// stack of the command and outlives every object it is given to, so its count is not kept.
// The report shows nothing of the debug classes (3 and 4) but the drive's plain text, which
// may say why a command was given up: those classes start filtered, so that the library
// builds none of their messages (the buffers send some with every read), and the plain text
// passes the filter.
#include "orbx/IStatusDevice.h"

#include <cstdint>

namespace host {

class OrbxLibrary;
class Report;

class HostStatusDevice final : public orbx::IStatusDevice {
public:
    HostStatusDevice(const OrbxLibrary& library, Report& report) : library_(library), report_(report) {}

    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    void SetClassFilter(std::int32_t messageClass, std::uint8_t filtered) override;
    std::uint8_t GetClassFilter(std::int32_t messageClass) override;
    bool IsFiltered(std::int32_t messageId) override;
    void Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                 orbx::IProperties* parameters) override;
    void SetProgress(std::int32_t kind, std::int32_t percent) override;
    void SetProgress2(std::int32_t kind, std::int32_t percent) override;
    bool IsAborted(std::int32_t kind) override;
    orbx::IProperties* CreateProperties() override;
    void SetSpeed(std::int32_t kind, std::uint64_t value) override;

private:
    const OrbxLibrary& library_;
    Report& report_;
    std::uint8_t filters_[5] = {0, 0, 0, 1, 1};
};

} // namespace host
