#pragma once
// A provider that is also a listener of other providers. Its two faces are two tables: the
// provider face (0, 154 and 156 ask for it) and the listener face (155).
#include "orbx/IOptionsFilterProvider.h"
#include "orbx/IOptionsFilterProviderListener.h"

namespace orbx {

class IOptionsFilterProviderAndListener : public IOptionsFilterProvider, public IOptionsFilterProviderListener {
public:
    // One count behind both faces. Declared again so that a call through this type is not
    // ambiguous; they override the slots of both bases and add none.
    std::int32_t AddRef() override = 0;                                      // slot 0
    std::int32_t Release() override = 0;                                     // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override = 0;  // slot 2

protected:
    ~IOptionsFilterProviderAndListener() = default;
};

} // namespace orbx
