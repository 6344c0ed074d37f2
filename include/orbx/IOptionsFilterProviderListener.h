#pragma once
// What a provider's listener hears. Providers listen to one another, so that a change of a
// creator's filter reaches the writer's provider and, through it, the host.
#include "orbx/IListener.h"

namespace orbx {

class IOptionsFilterProvider;

class IOptionsFilterProviderListener : public IListener {
public:
    virtual void OnFilterChanged(IOptionsFilterProvider* provider) = 0;     // slot 5

protected:
    ~IOptionsFilterProviderListener() = default;
};

} // namespace orbx
