#pragma once
#include "orbx/IBlockReadStreamCreator.h"

namespace orbx {

class IEnum;

class IMultiBlockReadStreamCreator : public IBlockReadStreamCreator {
public:
    virtual void AddBlockReadStreamCreator(IBlockReadStreamCreator* creator) = 0;     // slot 5
    virtual void RemoveBlockReadStreamCreator(IBlockReadStreamCreator* creator) = 0;  // slot 6
    virtual IEnum* EnumBlockReadStreamCreators() = 0;                                 // slot 7

protected:
    ~IMultiBlockReadStreamCreator() = default;
};

} // namespace orbx
