#pragma once
// A link of a data tree: data that already lie on the disc being extended.
#include "orbx/IDataComponentLink.h"
#include "project/TDataNode.h"

namespace orbx {

class CDataLink final : public TDataNode<IDataComponentLink, iid::DataComponentLink> {
public:
    // Throws std::bad_alloc.
    CDataLink(DataComponentLink* link, IString* name, IString* convertedName, IString* sourceUrl,
              std::int64_t size)
        : TDataNode(link, name, convertedName, sourceUrl, size) {}

    NodeKind kind() const override { return NodeKind::Link; }

private:
    ~CDataLink() override = default;
};

} // namespace orbx
