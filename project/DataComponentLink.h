#pragma once
// What the nodes of one data tree share: the way back to their component (cleared when the
// component goes, so that a node kept by a host never reaches a destroyed component) and the
// locator map that resolves their sources. Counted by the nodes and the component;
// single-threaded like the tree.
#include "orbx/Ref.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <cstdint>

namespace orbx {

class CDataComponent_Impl;

struct DataComponentLink {
    CDataComponent_Impl* component;  // null once the component is destroyed
    Ref<IReadStreamLocatorMap> locatorMap;
    std::int32_t count = 1;

    void addRef() { ++count; }
    void release()
    {
        if (--count == 0)
            delete this;
    }
};

} // namespace orbx
