#pragma once
// The creator of a copy of a disc (interface 79): a source-disc creator with no operation of
// its own; the number tells a host that the image is the source disc's sessions as read.
#include "orbx/ISourceDiscImageCreator.h"

namespace orbx {

class ICopyDiscImageCreator : public ISourceDiscImageCreator {
protected:
    ~ICopyDiscImageCreator() = default;
};

} // namespace orbx
