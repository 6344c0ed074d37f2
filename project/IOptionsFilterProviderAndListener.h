#pragma once
// A provider that is also a listener of other providers. Its two faces are two tables: the
// provider face (0, 154 and 156 ask for it) and the listener face (155).
#include "project/IOptionsFilterProvider.h"
#include "project/IOptionsFilterProviderListener.h"

namespace orbx {

class IOptionsFilterProviderAndListener : public IOptionsFilterProvider, public IOptionsFilterProviderListener {
protected:
    ~IOptionsFilterProviderAndListener() = default;
};

} // namespace orbx
