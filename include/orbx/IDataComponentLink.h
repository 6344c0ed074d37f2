#pragma once
// A link of the data tree: a node whose data already lie on the disc being extended; its
// source URL names them and its size was given when it was made.
#include "orbx/IDataComponentNode.h"

namespace orbx {

class IDataComponentLink : public IDataComponentNode {
protected:
    ~IDataComponentLink() = default;
};

} // namespace orbx
