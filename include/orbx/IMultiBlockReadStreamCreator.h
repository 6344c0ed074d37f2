#pragma once
#include "orbx/IBlockReadStreamCreator.h"

namespace orbx {

class IEnum;

class IMultiBlockReadStreamCreator : public IBlockReadStreamCreator {
public:
    virtual void AddBlockReadStreamCreator(IBlockReadStreamCreator* creator) = 0;     // slot 5
    virtual void RemoveBlockReadStreamCreator(IBlockReadStreamCreator* creator) = 0;  // slot 6
    // Walks the live list in registration order, without a copy and without a reference on
    // the entries or on the list's owner: it is good only until the list next changes (an
    // add or a remove) and while the owner lives.
    virtual IEnum* EnumBlockReadStreamCreators() = 0;                                 // slot 7

protected:
    ~IMultiBlockReadStreamCreator() = default;
};

} // namespace orbx
