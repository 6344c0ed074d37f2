#pragma once
// A host's say in a streamed data-disc image: before the image makes fragments, and again
// before each further run of them, the listener is offered the volume's file-system control
// (null while the image has none) and the image's weak-stream control; a false answer stops
// the image.
#include "core/IInterface.h"

namespace orbx {

class IWeakReadStreamControl;

class IImageStreamListener : public IInterface {
public:
    virtual bool Accept(IInterface* filesystemControl, IWeakReadStreamControl* control) = 0;  // slot 3

protected:
    ~IImageStreamListener() = default;
};

} // namespace orbx
