#pragma once
// The creator of a disc-image project (interface 81): it loads the project's image file
// through a URL serializer, the process-wide one unless the host names another.
#include "orbx/IDiscImageCreator.h"

namespace orbx {

class IURLSerializer;

class ILoadingDiscImageCreator : public IDiscImageCreator {
public:
    // Takes a reference on the serializer and drops the one it held; null keeps none, and
    // loading then fails.
    virtual void SetURLSerializer(IURLSerializer* serializer) = 0;           // slot 18
    virtual IURLSerializer* GetURLSerializer() = 0;                          // slot 19, referenced or null

protected:
    ~ILoadingDiscImageCreator() = default;
};

} // namespace orbx
