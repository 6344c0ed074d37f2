#pragma once
// A sessioned image as the writer consumes it: one fragment per track over the session's
// stream, the sessions' verifiers, and both queues ended before any consumer asks. It keeps
// no reference to the sessioned image, only to its descriptors, streams and verifiers.
#include "image/CFragmentedDiscImage_Impl.h"

namespace orbx {

class ISessionedDiscImage;
class IStatusDevice;

class CSessioned2FragmentedDiscImage : public CFragmentedDiscImage_Impl {
public:
    // A fragment covers the user blocks of one track; pregaps and lead-in blocks belong to
    // none. Its weight is the track's share of all tracks' lengths (0 when they are all 0).
    CSessioned2FragmentedDiscImage(ISessionedDiscImage* image, IStatusDevice* sd);

protected:
    ~CSessioned2FragmentedDiscImage() override = default;
};

} // namespace orbx
