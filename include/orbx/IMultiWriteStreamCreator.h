#pragma once
#include "orbx/IWriteStreamCreator.h"

namespace orbx {

class IEnum;

class IMultiWriteStreamCreator : public IWriteStreamCreator {
public:
    virtual void AddWriteStreamCreator(IWriteStreamCreator* creator) = 0;     // slot 7
    virtual void RemoveWriteStreamCreator(IWriteStreamCreator* creator) = 0;  // slot 8
    // Walks the live list in registration order, without a copy and without a reference on
    // the entries or on the list's owner: it is good only until the list next changes (an
    // add or a remove) and while the owner lives.
    virtual IEnum* EnumWriteStreamCreators() = 0;                             // slot 9

protected:
    ~IMultiWriteStreamCreator() = default;
};

} // namespace orbx
