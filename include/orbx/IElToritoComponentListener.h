#pragma once
// What a listener hears of an El Torito component; each call receives the component first.
#include "orbx/IListener.h"

namespace orbx {

class IElToritoComponent;
class IString;

class IElToritoComponentListener : public IListener {
public:
    virtual void OnBootImageSourceChanging(IElToritoComponent* component, IString* newUrl) = 0;  // slot 5
    virtual void OnBootOptionsChanging(IElToritoComponent* component, IString* newOptions) = 0;  // slot 6
    virtual void OnBootImageSourceChanged(IElToritoComponent* component) = 0;                 // slot 7
    virtual void OnBootOptionsChanged(IElToritoComponent* component) = 0;                     // slot 8

protected:
    ~IElToritoComponentListener() = default;
};

} // namespace orbx
