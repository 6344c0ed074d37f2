#pragma once
// A listener on a disc-image component (the loading image creator is one). Each change is
// announced with the new value before it is stored and once more after.
#include "orbx/IListener.h"

namespace orbx {

class IDiscImageComponent;
class IFileFormat;
class IString;

class IDiscImageComponentListener : public IListener {
public:
    virtual void OnImageURLChanging(IDiscImageComponent* component, IString* newURL) = 0;            // slot 5
    virtual void OnImageFormatChanging(IDiscImageComponent* component, IFileFormat* newFormat) = 0;  // slot 6
    virtual void OnImageURLChanged(IDiscImageComponent* component) = 0;                              // slot 7
    virtual void OnImageFormatChanged(IDiscImageComponent* component) = 0;                           // slot 8

protected:
    ~IDiscImageComponentListener() = default;
};

} // namespace orbx
