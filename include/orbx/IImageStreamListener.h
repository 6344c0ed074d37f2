#pragma once
// A host's say in a streamed data-disc image: at the layout, and once more before the weak
// streams are read, the listener is offered the volume's file-system control and the
// image's weak-stream control; a false answer stops the image. Through the two it may
// register streams and add the files they fill.
#include "orbx/IInterface.h"

namespace orbx {

class IFilesystemControl;
class IWeakReadStreamControl;

class IImageStreamListener : public IInterface {
public:
    virtual bool Accept(IFilesystemControl* filesystem, IWeakReadStreamControl* control) = 0;  // slot 3

protected:
    ~IImageStreamListener() = default;
};

} // namespace orbx
