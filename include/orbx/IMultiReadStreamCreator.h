#pragma once
// A read-stream creator that asks the creators registered with it, in registration order.
#include "orbx/IReadStreamCreator.h"

namespace orbx {

class IEnum;

class IMultiReadStreamCreator : public IReadStreamCreator {
public:
    virtual void AddReadStreamCreator(IReadStreamCreator* creator) = 0;     // slot 5
    virtual void RemoveReadStreamCreator(IReadStreamCreator* creator) = 0;  // slot 6
    virtual IEnum* EnumReadStreamCreators() = 0;                            // slot 7

protected:
    ~IMultiReadStreamCreator() = default;
};

} // namespace orbx
