#include "core/MessageReport.h"

#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <string>

namespace orbx {

namespace {

Ref<IProperties> makeParameters(IStatusDevice* device, std::initializer_list<MessageParameter> parameters)
{
    Ref<IProperties> props = Ref<IProperties>::adopt(device ? device->CreateProperties() : ORBX_CreateProperties());
    if (!props)
        return props;
    std::string placeholder;
    for (const MessageParameter& p : parameters) {
        placeholder.assign("%_").append(p.name).append("%");
        props->SetProperty(placeholder.c_str(), p.value, static_cast<std::int32_t>(p.type));
        props->SetProperty(p.name, p.value, static_cast<std::int32_t>(p.type));
    }
    return props;
}

} // namespace

void reportMessage(IStatusDevice* device, std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                   std::initializer_list<MessageParameter> parameters)
{
    Ref<IProperties> props;
    bool hasParameters = parameters.size() != 0;
    if (device && !device->IsFiltered(messageId)) {
        if (hasParameters)
            props = makeParameters(device, parameters);
        device->Message(context1, context2, messageId, props.get());
    }
    if (ORBX_IsErrorMessage(messageId) && !props && hasParameters)
        props = makeParameters(device, parameters);
    ORBX_SetLastError(messageId, props.get());
}

} // namespace orbx
