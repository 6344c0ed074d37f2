#pragma once
// Makes write streams for the URLs of its schemes. Mode bit 0 creates the target anew;
// clear opens it or creates it when missing.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IReadStreamLocator;
class IStatusDevice;
class IString;
class IWriteStream;

class IWriteStreamCreator : public IInterface {
public:
    virtual IWriteStream* CreateWriteStream(IString* url, std::uint32_t mode, IStatusDevice* sd) = 0;  // slot 3
    virtual IWriteStream* CreateWriteStreamFromLocator(IReadStreamLocator* locator, std::uint32_t mode,
                                                       IStatusDevice* sd) = 0;                      // slot 4
    virtual bool DeleteFromLocator(IReadStreamLocator* locator) = 0;                                // slot 5
    virtual bool DeleteUrl(IString* url) = 0;                                                       // slot 6

protected:
    ~IWriteStreamCreator() = default;
};

} // namespace orbx
