#pragma once
// The library's one order of reporting a message through a status device: ask whether it
// is filtered, send it with its parameters (each under "%_NAME%" and then "NAME"), and
// record it as the calling thread's last error.
#include "orbx/IProperties.h"

#include <cstdint>
#include <initializer_list>

namespace orbx {

class IStatusDevice;

struct MessageParameter {
    const char* name;  // bare, as "LASTERROR"
    PropertyType type;
    std::uint32_t value;
};

void reportMessage(IStatusDevice* device, std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                   std::initializer_list<MessageParameter> parameters);

} // namespace orbx
