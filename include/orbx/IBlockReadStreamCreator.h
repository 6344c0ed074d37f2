#pragma once
// Makes block read streams for the URLs of its schemes.
#include "orbx/IInterface.h"

namespace orbx {

class IBlockReadStream;
class IReadStreamLocator;
class IStatusDevice;
class IString;

class IBlockReadStreamCreator : public IInterface {
public:
    virtual IBlockReadStream* CreateBlockReadStream(IString* url, IStatusDevice* sd) = 0;       // slot 3
    virtual IBlockReadStream* CreateBlockReadStreamFromLocator(IReadStreamLocator* locator,
                                                               IStatusDevice* sd) = 0;          // slot 4

protected:
    ~IBlockReadStreamCreator() = default;
};

} // namespace orbx
