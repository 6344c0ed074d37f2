#include "driver/DriveTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"

namespace {

// Releases an orbx object at the end of a scope.
template <typename T>
struct Held {
    T* p;
    ~Held()
    {
        if (p)
            p->Release();
    }
};

} // namespace

// The status device is asked of the current manager at each trace rather than kept: a sink
// kept from an earlier manager would be a dangling pointer once ORBX_Cleanup destroyed it.
void DriveTrace(const char* format, ...)
{
    using namespace drive_trace;
    Held<orbx::IManager> manager{ORBX_GetMan()};
    if (!manager.p || !format)
        return;
    void* device = nullptr;
    if (!manager.p->QueryInterface(orbx::iid::StatusDevice, &device) || !device)
        return;
    Held<orbx::IStatusDevice> sink{static_cast<orbx::IStatusDevice*>(device)};
    if (sink.p->IsFiltered(kHighFrequencyPlainMessage))
        return;

    char text[kBufferBytes];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    size_t length = n < 0 ? 0 : std::strlen(text);
    text[length] = '\n';
    text[length + 1] = 0;

    Held<orbx::IString> message{manager.p->CreateString(text, -1)};
    if (!message.p || sink.p->IsFiltered(kHighFrequencyPlainMessage))
        return;
    Held<orbx::IProperties> properties{sink.p->CreateProperties()};
    if (!properties.p)
        return;
    properties.p->SetProperty("MESSAGE", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(message.p)),
                              static_cast<std::int32_t>(orbx::PropertyType::Interface));
    sink.p->Message(kMessageClass, kMessageLevel, kHighFrequencyPlainMessage, properties.p);
}
