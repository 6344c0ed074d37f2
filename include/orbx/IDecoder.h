#pragma once
// The decoder that a plug-in library exports through "CreateDecoder" (the library's layout,
// thiscall; it answers only 0 to a query).
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IReadStream;
class ISoundStream;

class IDecoder : public IInterface {
public:
    // A new stream over the source's bytes, with one reference, or null; the maker keeps it
    // only when its IsValid is true. The stream holds its own reference to the source.
    virtual ISoundStream* CreateStream(IReadStream* source) = 0;                  // slot 3
    // Compared without regard to case; the text lives as long as the decoder.
    virtual const char* GetName() = 0;                                            // slot 4
    // Without the '.'; null for an index out of range.
    virtual const char* GetExtension(std::int32_t index) = 0;                     // slot 5
    // Below 1 means none.
    virtual std::int32_t GetExtensionCount() = 0;                                 // slot 6

protected:
    ~IDecoder() = default;
};

} // namespace orbx
