#pragma once
#include "orbx/IWriteStreamCreator.h"

namespace orbx {

class IEnum;

class IMultiWriteStreamCreator : public IWriteStreamCreator {
public:
    virtual void AddWriteStreamCreator(IWriteStreamCreator* creator) = 0;     // slot 7
    virtual void RemoveWriteStreamCreator(IWriteStreamCreator* creator) = 0;  // slot 8
    virtual IEnum* EnumWriteStreamCreators() = 0;                             // slot 9

protected:
    ~IMultiWriteStreamCreator() = default;
};

} // namespace orbx
