#pragma once
// The common base of URL and stream serializers. It adds no operation: both kinds carry the
// same seven operations in the same slots, with arguments of their own kind.
//
// Scores: 0.0 or below means "cannot"; a larger score means a better fit. A format id is the
// text that IFileFormat::GetId gives; serializers compare it without regard to case.
#include "orbx/IInterface.h"

namespace orbx {

class ISerializer : public IInterface {
protected:
    ~ISerializer() = default;
};

} // namespace orbx
