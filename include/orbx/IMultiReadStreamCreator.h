#pragma once
// A read-stream creator that asks the creators registered with it, in registration order.
#include "orbx/IReadStreamCreator.h"

namespace orbx {

class IEnum;

class IMultiReadStreamCreator : public IReadStreamCreator {
public:
    virtual void AddReadStreamCreator(IReadStreamCreator* creator) = 0;     // slot 5
    virtual void RemoveReadStreamCreator(IReadStreamCreator* creator) = 0;  // slot 6
    // Walks the live list in registration order, without a copy and without a reference on
    // the entries or on the list's owner: it is good only until the list next changes (an
    // add or a remove) and while the owner lives.
    virtual IEnum* EnumReadStreamCreators() = 0;                            // slot 7

protected:
    ~IMultiReadStreamCreator() = default;
};

} // namespace orbx
