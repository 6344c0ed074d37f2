#pragma once
// The registry of URL serializers: itself a serializer that hands every call to the
// registered serializer with the highest score. It reports nothing of its own.
#include "orbx/IURLSerializer.h"

#include <cstdint>

namespace orbx {

class IMultiURLSerializer : public IURLSerializer {
public:
    // Takes a reference; a serializer already registered is not added again.
    virtual void AddSerializer(IURLSerializer* serializer) = 0;              // slot 10
    // Drops the registry's reference; an unknown serializer is ignored.
    virtual void RemoveSerializer(IURLSerializer* serializer) = 0;           // slot 11
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 12

protected:
    ~IMultiURLSerializer() = default;
};

} // namespace orbx
