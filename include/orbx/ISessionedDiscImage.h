#pragma once
// A disc image whose sessions are all there: per session its data and, when the session can
// be compared after writing, a verifier. Indexes are not checked.
#include "orbx/IDiscImage.h"

#include <cstdint>

namespace orbx {

class IDiscImageVerifier;
class ISessionData;

class ISessionedDiscImage : public IDiscImage {
public:
    virtual std::int32_t GetSessionCount() = 0;                              // slot 7
    // With a reference.
    virtual ISessionData* GetSessionData(std::int32_t i) = 0;                // slot 8
    // With a reference, or null when the session has none.
    virtual IDiscImageVerifier* GetVerifier(std::int32_t i) = 0;             // slot 9
    // Whether the disc is to be closed after the image is written.
    virtual bool GetImageFlag() = 0;                                         // slot 10

protected:
    ~ISessionedDiscImage() = default;
};

} // namespace orbx
