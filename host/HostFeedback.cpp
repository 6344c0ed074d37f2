#include "host/HostFeedback.h"

#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"

namespace host {

namespace {

// Classes 0 to 4: the high-rate debug class alone is filtered while the feedback is in.
constexpr std::uint8_t kFiltersWhileInstalled[5] = {0, 0, 0, 0, 1};
constexpr std::uint8_t kNoFilters[5] = {};

} // namespace

HostFeedback::HostFeedback(const OrbxLibrary& library, Report& report) : library_(library), report_(report)
{
    library_.manager()->SetFeedback(this, kFiltersWhileInstalled);
}

HostFeedback::~HostFeedback() { library_.manager()->SetFeedback(nullptr, kNoFilters); }

bool HostFeedback::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    const bool mine = interfaceNumber == orbx::iid::Main || interfaceNumber == orbx::iid::Feedback;
    *out = mine ? static_cast<orbx::IFeedback*>(this) : nullptr;
    return mine;
}

bool HostFeedback::OnMessage(orbx::IInterface*, std::int32_t, std::int32_t, std::int32_t messageId,
                             orbx::IProperties* parameters)
{
    report_.message(messageId, parameters);
    return true;
}

bool HostFeedback::OnProgress(orbx::IInterface*, std::int32_t kind, std::int32_t percent)
{
    report_.line().progress(kind, percent);
    return true;
}

bool HostFeedback::OnProgress2(orbx::IInterface*, std::int32_t, std::int32_t) { return true; }

bool HostFeedback::IsAborted(orbx::IInterface*, std::int32_t) { return Interruption::requested(); }

bool HostFeedback::OnSpeed(orbx::IInterface*, std::int32_t kind, std::uint64_t value)
{
    report_.line().speed(kind, value);
    return true;
}

// The object lives on its command's stack: the library never frees it.
void HostFeedback::DeletingDestructor(std::uint32_t) {}

} // namespace host
