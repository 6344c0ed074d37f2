#pragma once
// A constant-format stream whose equaliser data can be replaced while it is read (190). The
// class's destructor takes slot 17.
//
// The data travel as tavu::P by value, in and out: a layout of this library's own compiler,
// so only library objects call these two slots (as with IEqualizerFilter's slots 8 and 9).
#include "audio/CEqualizerData.h"
#include "orbx/IConstFormatSoundStream.h"

#include "tavu/P.h"

namespace orbx {

class IEqualizerFilterSoundStream : public IConstFormatSoundStream {
public:
    // data may be null; its preset applies from the next chunk read.
    virtual void SetEqualizerData(tavu::P<CEqualizerData> data) = 0;             // slot 15
    virtual tavu::P<CEqualizerData> GetEqualizerData() = 0;                      // slot 16

protected:
    ~IEqualizerFilterSoundStream() = default;
};

} // namespace orbx
