#pragma once
// What the audio family and the video source analysis learn about a source: its URL, its
// length and a few values of the producer's own. It never changes after construction.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IFileFormat;
class IString;

// The 16-byte description that the producer's source object supplies.
struct MediaSourceRange {
    std::uint64_t first;
    std::uint64_t second;
};
static_assert(sizeof(MediaSourceRange) == 16);

class IMediaSourceInfo : public IInterface {
public:
    virtual IString* GetURL() = 0;                                           // slot 3
    virtual std::uint8_t GetFlag() = 0;                                      // slot 4
    // Seconds.
    virtual double GetLength() = 0;                                          // slot 5
    virtual double GetSecondValue() = 0;                                     // slot 6
    virtual std::uint64_t GetThirdValue() = 0;                               // slot 7
    // Copies the record into out and returns out.
    virtual MediaSourceRange* GetRange(MediaSourceRange* out) = 0;           // slot 8
    // The object that reads the source, with a reference, or null.
    virtual IFileFormat* GetAttachedObject() = 0;                            // slot 9
    // Slot 10 is the destructor; the video source information puts its own operations there
    // in its own interface, so it is not declared here.

protected:
    ~IMediaSourceInfo() = default;
};

} // namespace orbx
