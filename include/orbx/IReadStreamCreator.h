#pragma once
// Makes read streams for the URLs of its schemes.
#include "orbx/IInterface.h"

namespace orbx {

class IReadStream;
class IReadStreamLocator;
class IStatusDevice;
class IString;

class IReadStreamCreator : public IInterface {
public:
    // Null when the URL is not one of this creator's.
    virtual IReadStream* CreateReadStream(IString* url, IStatusDevice* sd) = 0;                   // slot 3
    virtual IReadStream* CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd) = 0;  // slot 4

protected:
    ~IReadStreamCreator() = default;
};

} // namespace orbx
