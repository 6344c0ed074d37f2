#include "host/HostStatusDevice.h"

#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"

namespace host {

bool HostStatusDevice::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    const bool mine = interfaceNumber == orbx::iid::Main || interfaceNumber == orbx::iid::StatusDevice;
    *out = mine ? static_cast<orbx::IStatusDevice*>(this) : nullptr;
    return mine;
}

void HostStatusDevice::SetClassFilter(std::int32_t messageClass, std::uint8_t filtered)
{
    if (messageClass >= 0 && messageClass < 5)
        filters_[messageClass] = filtered;
}

std::uint8_t HostStatusDevice::GetClassFilter(std::int32_t messageClass)
{
    return messageClass >= 0 && messageClass < 5 ? filters_[messageClass] : 0;
}

bool HostStatusDevice::IsFiltered(std::int32_t messageId)
{
    return messageId != orbx::MessageId::PlainMessage &&
           GetClassFilter(library_.manager()->GetMessageClass(messageId)) != 0;
}

void HostStatusDevice::Message(std::int32_t, std::int32_t, std::int32_t messageId, orbx::IProperties* parameters)
{
    if (!IsFiltered(messageId))
        report_.message(messageId, parameters);
}

void HostStatusDevice::SetProgress(std::int32_t kind, std::int32_t percent) { report_.line().progress(kind, percent); }

// The second progress value is the drive's buffer level, which the line does not show.
void HostStatusDevice::SetProgress2(std::int32_t, std::int32_t) {}

bool HostStatusDevice::IsAborted(std::int32_t) { return Interruption::requested(); }

orbx::IProperties* HostStatusDevice::CreateProperties()
{
    using CreatePropertiesFn = orbx::IProperties* (*)();
    auto create = library_.exported<CreatePropertiesFn>("ORBX_CreateProperties");
    return create ? create() : nullptr;
}

void HostStatusDevice::SetSpeed(std::int32_t kind, std::uint64_t value) { report_.line().speed(kind, value); }

} // namespace host
