#pragma once
// A dictionary from texts to orbx objects, ordered by the keys' 16-bit units as unsigned
// numbers (letter case counts). One thread at a time.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IStringToInterfaceMap : public IInterface {
public:
    // Stores the value (referenced; null stores none) under the key's text. A key of a text
    // already present keeps its first key object and releases the old value.
    virtual void Set(IString* key, IInterface* value) = 0;                       // slot 3
    // The value stored under the key's text queried for the interface number (0: its main
    // face), with that reference; null when the key is absent, holds none or the value
    // does not answer the number.
    virtual IInterface* Get(IString* key, std::int32_t interfaceNumber) = 0;    // slot 4
    // Releases every key and value and frees the map; reached through Release.
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                    // slot 5

protected:
    ~IStringToInterfaceMap() = default;
};

} // namespace orbx
