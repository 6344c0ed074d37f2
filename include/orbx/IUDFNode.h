#pragma once
// A node that takes part in a UDF tree: the encoding of its name there.
#include "orbx/INode.h"

namespace orbx {

class IUDFNode : public INode {
public:
    // The OSTA compression identifier of the node's UDF name: 8 or 16.
    virtual std::uint8_t GetNameEncoding() = 0;                              // slot 13
    virtual void SetNameEncoding(std::uint8_t encoding) = 0;                 // slot 14

protected:
    ~IUDFNode() = default;
};

} // namespace orbx
