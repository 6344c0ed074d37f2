#pragma once
// Splits URIs into parts and keeps one node per distinct prefix, so that equal URIs give
// the same locator while somebody holds it.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IReadStreamLocator;
class IString;

class IReadStreamLocatorMap : public IInterface {
public:
    virtual std::uint32_t GetFlags() = 0;                                   // slot 3
    // Bit 0 is always stored set.
    virtual void SetFlags(std::uint32_t flags) = 0;                         // slot 4
    // The node of the URI, with a reference; null only when memory runs out.
    virtual IReadStreamLocator* GetLocator(IString* uri) = 0;               // slot 5

protected:
    ~IReadStreamLocatorMap() = default;
};

} // namespace orbx
