#pragma once
// A factory of filtered sound streams (10001); it holds no audio itself. Counts are
// interlocked. The classes that implement only this interface have their destructor in
// slot 8 (TAudioObject_Impl).
#include "orbx/IInterface.h"

namespace orbx {

class IConstFormatSoundStream;
class ISoundStream;

// Every stream returned carries one reference for the caller and holds its own reference to
// the source; null when the filter cannot make one.
class IFilter : public IInterface {
public:
    // Built without the filter's settings.
    virtual ISoundStream* CreateStream(ISoundStream* source) = 0;                 // slot 3
    virtual ISoundStream* CreateStream(IConstFormatSoundStream* source) = 0;      // slot 4
    // Built with the filter's current settings.
    virtual IConstFormatSoundStream* CreateConstFormatStream(ISoundStream* source) = 0;  // slot 5
    virtual IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream* source) = 0;  // slot 6
    // The registry name, a static text.
    virtual const char* GetName() = 0;                                            // slot 7

protected:
    ~IFilter() = default;
};

} // namespace orbx
