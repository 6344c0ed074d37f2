#pragma once
// The registry of stream serializers, the counterpart of IMultiURLSerializer.
#include "orbx/IStreamSerializer.h"

#include <cstdint>

namespace orbx {

class IMultiStreamSerializer : public IStreamSerializer {
public:
    virtual void AddSerializer(IStreamSerializer* serializer) = 0;           // slot 10
    virtual void RemoveSerializer(IStreamSerializer* serializer) = 0;        // slot 11
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 12

protected:
    ~IMultiStreamSerializer() = default;
};

} // namespace orbx
