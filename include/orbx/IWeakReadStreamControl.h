#pragma once
// Where a host hands a streamed data-disc image the weak read streams whose contents are to
// go onto the disc while they are read: each registered stream gets a name that file
// sources refer to it by.
#include "orbx/IInterface.h"

namespace orbx {

class IString;
class IWeakReadStream;

class IWeakReadStreamControl : public IInterface {
public:
    // Appends the stream (referenced) with its share of the progress and answers its name,
    // "weakreadstream:" and the stream's address in hexadecimal, with one reference; null
    // for a null stream.
    virtual IString* RegisterStream(IWeakReadStream* stream, double weight) = 0;  // slot 3

protected:
    ~IWeakReadStreamControl() = default;
};

} // namespace orbx
